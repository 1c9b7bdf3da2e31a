// The natives of com.tavex.android.jnx.xqpx.XQpxDocument, XQpxDocumentBoundary and
// XQpxDocumentLandmark, which copy a detector's result into Java objects. Each takes the address
// of the native part it copies. Corners become points with their coordinates cut toward zero.

#include <array>

#include "natives/support/guard.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"
#include "natives/support/local_ref.h"
#include "natives/xqpx/images.h"
#include "vel/xqpx/detection/document.h"

using namespace tavex::natives;
using namespace tavex::natives::xqpx;
using tavex::vel::xqpx::detection::Document;
using tavex::vel::xqpx::detection::DocumentBoundary;
using tavex::vel::xqpx::detection::DocumentLandmark;

namespace {

constexpr char kLandmarkTypeClass[] =
    "com/tavex/android/jnx/xqpx/XQpxDocumentLandmark$LandmarkType";
constexpr char kLandmarkTypeSignature[] =
    "Lcom/tavex/android/jnx/xqpx/XQpxDocumentLandmark$LandmarkType;";

struct DocumentIds {
  jfieldID boundary, landmark, detector;
  JavaClass boundaryClass, landmarkClass;
};
DocumentIds documentIds;

struct BoundaryIds {
  jfieldID corners, confidences;
};
BoundaryIds boundaryIds;

struct LandmarkIds {
  jfieldID corners, projectedCorners, type;
  jclass typeClass;
  // NOT_FOUND, MICR, MRZ, BARCODE: the constants named as the native types.
  std::array<jfieldID, 4> constants;
};
LandmarkIds landmarkIds;

template <class Address>
const Address& fromAddress(jlong address) {
  return fromHandle<Address>(address);
}

void lookUpPointsAndVector(JNIEnv* env) {
  const jclass vector = globalClass(env, "java/util/Vector");
  methodId(env, vector, "<init>", "(I)V");
  methodId(env, vector, "add", "(Ljava/lang/Object;)Z");
  JavaClass(env, "android/graphics/Point", "(II)V");
}

jobject pointsVector(JNIEnv* env, const std::vector<cv::Point2f>& corners) {
  return newList(env, ListClass::kVector, corners, [env](const cv::Point2f& corner) {
    return newPoint(env, {static_cast<jint>(corner.x), static_cast<jint>(corner.y)});
  });
}

void setObject(JNIEnv* env, jobject owner, jfieldID field, jobject value) {
  const LocalRef reference(env, value);
  env->SetObjectField(owner, field, reference.get());
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxDocument_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    fieldId(env, type, "m_impl", "J");
    documentIds.boundary =
        fieldId(env, type, "m_boundary", "Lcom/tavex/android/jnx/xqpx/XQpxDocumentBoundary;");
    documentIds.landmark =
        fieldId(env, type, "m_landmark", "Lcom/tavex/android/jnx/xqpx/XQpxDocumentLandmark;");
    documentIds.detector = fieldId(env, type, "m_detector", "Ljava/lang/String;");
    documentIds.boundaryClass =
        JavaClass(env, "com/tavex/android/jnx/xqpx/XQpxDocumentBoundary", kAddressConstructor);
    documentIds.landmarkClass =
        JavaClass(env, "com/tavex/android/jnx/xqpx/XQpxDocumentLandmark", kAddressConstructor);
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxDocument_nativeCreate(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jlong address) {
  guarded(env, [&] {
    const Document& document = fromAddress<Document>(address);
    setObject(env, self, documentIds.boundary,
              documentIds.boundaryClass.create(env, toHandle(&document.boundary)));
    setObject(env, self, documentIds.landmark,
              documentIds.landmarkClass.create(env, toHandle(&document.landmark)));
    setObject(env, self, documentIds.detector,
              checked(env, wstring_to_jstring(env, document.name)));
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxDocumentBoundary_nativeStaticInitializer(JNIEnv* env,
                                                                             jclass type) {
  return cacheIds(env, [&] {
    boundaryIds.corners = fieldId(env, type, "m_corners", "Ljava/util/Vector;");
    boundaryIds.confidences = fieldId(env, type, "m_confidences", "[F");
    lookUpPointsAndVector(env);
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxDocumentBoundary_nativeCreate(
    JNIEnv* env, jobject self, jlong address) {
  guarded(env, [&] {
    const DocumentBoundary& boundary = fromAddress<DocumentBoundary>(address);
    setObject(env, self, boundaryIds.corners, pointsVector(env, boundary.corners));
    const auto count = static_cast<jsize>(boundary.confidences.size());
    const jfloatArray confidences = checked(env, env->NewFloatArray(count));
    env->SetFloatArrayRegion(confidences, 0, count, boundary.confidences.data());
    setObject(env, self, boundaryIds.confidences, confidences);
  });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_xqpx_XQpxDocumentLandmark_nativeStaticInitializer(JNIEnv* env,
                                                                             jclass type) {
  return cacheIds(env, [&] {
    landmarkIds.corners = fieldId(env, type, "m_corners", "Ljava/util/Vector;");
    landmarkIds.projectedCorners = fieldId(env, type, "m_projectedCorners", "Ljava/util/Vector;");
    landmarkIds.type = fieldId(env, type, "m_landmark_type", kLandmarkTypeSignature);
    landmarkIds.typeClass = globalClass(env, kLandmarkTypeClass);
    const char* names[] = {"NOT_FOUND", "MICR", "MRZ", "BARCODE"};
    for (size_t i = 0; i < landmarkIds.constants.size(); ++i) {
      landmarkIds.constants[i] =
          staticFieldId(env, landmarkIds.typeClass, names[i], kLandmarkTypeSignature);
    }
    lookUpPointsAndVector(env);
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_xqpx_XQpxDocumentLandmark_nativeCreate(
    JNIEnv* env, jobject self, jlong address) {
  guarded(env, [&] {
    const DocumentLandmark& landmark = fromAddress<DocumentLandmark>(address);
    setObject(env, self, landmarkIds.corners, pointsVector(env, landmark.corners));
    setObject(env, self, landmarkIds.projectedCorners,
              pointsVector(env, landmark.projectedCorners));
    const bool known =
        landmark.type >= DocumentLandmark::MICR && landmark.type <= DocumentLandmark::BARCODE;
    const jfieldID constant = landmarkIds.constants[known ? landmark.type : 0];
    setObject(env, self, landmarkIds.type,
              checked(env, env->GetStaticObjectField(landmarkIds.typeClass, constant)));
  });
}

}  // extern "C"
