/*
 * Copies a native tracked document into a new Java object, field by field, with its boundary and
 * its reference feature as nested objects. The classes and field ids are looked up by name into
 * three structs, which the builders fetch from a cache on each call. Each builder creates its
 * object, sets the plain numbers and flags directly and passes every object value through `store`,
 * which also drops the local reference. The Java fields are a snapshot, except for the handle,
 * which points back at the native document.
 */
#include "natives/machine_vision/tracked_documents.h"

#include <string>

#include "natives/machine_vision/frame_bridge.h"
#include "natives/support/jni_base.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::natives {
namespace {

using namespace vel::machine_vision;

// These two are complete field signatures, ready for a lookup; the names below them are bare class
// names that `pathOf` and `signatureOf` expand.
constexpr char kString[] = "Ljava/lang/String;";
constexpr char kVector[] = "Ljava/util/Vector;";
constexpr char kBoundary[] = "DetectedDocumentBoundary";
// The `$` is how the JVM names a class nested in another, here an enum within the boundary class.
constexpr char kBoundaryType[] = "DetectedDocumentBoundary$DetectedBoundaryType";
constexpr char kFeature[] = "DetectedReferenceFeature";
constexpr char kFeatureType[] = "DetectedReferenceFeature$DetectedFeatureType";

// Gives the form that class lookups take, with slashes and no wrapping: "TrackedDocument" becomes
// "com/tavex/android/jnx/machine_vision/TrackedDocument".
std::string pathOf(const char* className) {
  return std::string("com/tavex/android/jnx/machine_vision/") + className;
}

// Gives the form that field lookups take, the same path between 'L' and ';'. The two forms are not
// interchangeable in JNI.
std::string signatureOf(const char* className) { return 'L' + pathOf(className) + ';'; }

// One of the package's classes, for the initialisers of the structs below.
struct ResultClass : JavaClass {
  ResultClass(JNIEnv* env, const char* name) : JavaClass(env, pathOf(name).c_str()) {}

  // Takes a std::string so that literals such as "Z" and the results of `signatureOf` both fit.
  jfieldID field(JNIEnv* env, const char* name, const std::string& signature) const {
    return fieldId(env, type(), name, signature.c_str());
  }
};

// A Java enum whose constants bear the names of the native enumerators.
class ResultEnum {
 public:
  // Holds the class by a global reference, because a local one would end with the native that
  // first filled the cache.
  ResultEnum(JNIEnv* env, const char* name)
      : m_type(globalClass(env, pathOf(name).c_str())), m_signature(signatureOf(name)) {}

  template <class Enumerator>
  jobject constant(JNIEnv* env, Enumerator value) const {
    // Constants are matched by name and not by ordinal, so the Java enum may be reordered but not
    // renamed on one side alone. A value without a name becomes NOT_FOUND, which the Java enum
    // therefore has to declare.
    const char* name = nameOf(value);
    const jfieldID id =
        staticFieldId(env, m_type, name != nullptr ? name : "NOT_FOUND", m_signature.c_str());
    // Returns a new local reference, which the callers hand to `store` to be dropped.
    return env->GetStaticObjectField(m_type, id);
  }

 private:
  jclass m_type;
  std::string m_signature;
};

// The order of the members matters: they are initialised as declared, and the initialisers use
// `env` and then `type`. Moving either below a field that needs it would read it before it is set.
// The same holds for the two structs below.
struct DocumentIds {
  JNIEnv* env;
  ResultClass type{env, "TrackedDocument"};
  jfieldID handle = type.field(env, "m_impl", "J");
  jfieldID isActive = type.field(env, "m_IsActive", "Z");
  jfieldID isComplete = type.field(env, "m_IsComplete", "Z");
  jfieldID framesStable = type.field(env, "m_ConsecutiveFramesStable", "I");
  jfieldID framesClassified = type.field(env, "m_ConsecutiveFramesClassified", "I");
  jfieldID framesUnclassified = type.field(env, "m_ConsecutiveFramesUnclassified", "I");
  jfieldID isContrastLow = type.field(env, "m_IsInternalContrastLow", "Z");
  jfieldID boundary = type.field(env, "m_Boundary", signatureOf(kBoundary));
  jfieldID detectorName = type.field(env, "m_DetectorName", kString);
  jfieldID category = type.field(env, "m_Category", kString);
  jfieldID feature = type.field(env, "m_ReferenceFeature", signatureOf(kFeature));
};

struct BoundaryIds {
  JNIEnv* env;
  ResultClass type{env, kBoundary};
  ResultEnum kinds{env, kBoundaryType};
  jfieldID kind = type.field(env, "m_BoundaryType", signatureOf(kBoundaryType));
  jfieldID corners = type.field(env, "m_Corners", kVector);
  // "[Z" is a Java boolean[], one flag for each entry of the native list.
  jfieldID edgeFlags = type.field(env, "m_IsEdgeConfident", "[Z");
  jfieldID allConfident = type.field(env, "m_AreAllEdgesConfident", "Z");
  jfieldID area = type.field(env, "m_Area", "D");
};

struct FeatureIds {
  JNIEnv* env;
  ResultClass type{env, kFeature};
  ResultEnum kinds{env, kFeatureType};
  jfieldID kind = type.field(env, "m_FeatureType", signatureOf(kFeatureType));
  jfieldID direction = type.field(env, "m_Direction", "I");
  jfieldID dpi = type.field(env, "m_DPI", "I");
  jfieldID lineCorners = type.field(env, "m_TextLineCorners", kVector);
  jfieldID values = type.field(env, "m_Values", kVector);
  jfieldID projectedCorners = type.field(env, "m_ProjectedCorners", kVector);
  // Written out in full, since `signatureOf` would place Rect in this package.
  jfieldID region = type.field(env, "m_Region", "Landroid/graphics/Rect;");
};

// Stores a new local reference and drops it.
void store(JNIEnv* env, jobject owner, jfieldID field, jobject value) {
  // Once the field is set, the owner keeps the value alive, so the local reference can go. Without
  // this, every nested object would hold a local reference until the native returns. The caller
  // must not use `value` afterwards.
  const LocalRef reference(env, checked(env, value));
  env->SetObjectField(owner, field, reference.get());
}

jobject newFlagArray(JNIEnv* env, const std::vector<bool>& flags) {
  // std::vector<bool> packs its flags into bits and has no array to point at, so they are spread
  // into bytes first: {true, false} becomes 1, 0.
  const std::vector<jboolean> bytes(flags.begin(), flags.end());
  // Without flags this is 0, and Java gets an empty array and not null.
  const auto count = static_cast<jsize>(bytes.size());
  const jbooleanArray array = checked(env, env->NewBooleanArray(count));
  env->SetBooleanArrayRegion(array, 0, count, bytes.data());
  return array;
}

jobject newBoundary(JNIEnv* env, const DetectedDocumentBoundary& boundary) {
  const BoundaryIds& ids = cachedIds<BoundaryIds>(env);
  const jobject object = ids.type.create(env);
  const std::vector<cv::Point2f>& corners = boundary.m_Corners;
  store(env, object, ids.kind, ids.kinds.constant(env, boundary.m_BoundaryType));
  store(env, object, ids.corners, newPointVector(env, corners));
  store(env, object, ids.edgeFlags, newFlagArray(env, boundary.m_IsEdgeConfident));
  env->SetBooleanField(object, ids.allConfident, boundary.AreAllEdgesConfident());
  // The area is that of the rectangle fitted to the corners, not of the quadrilateral itself: a
  // fitted 200 by 100 gives 20000. Without corners there is nothing to fit, and it is 0.
  env->SetDoubleField(object, ids.area,
                      corners.empty() ? 0 : levelMinAreaRect(corners).size.area());
  return object;
}

jobject newFeature(JNIEnv* env, const DetectedReferenceFeature& feature) {
  const FeatureIds& ids = cachedIds<FeatureIds>(env);
  const jobject object = ids.type.create(env);
  const cv::Rect& region = feature.m_Region;
  env->SetIntField(object, ids.direction, feature.m_Direction);
  env->SetIntField(object, ids.dpi, feature.m_DPI);
  // Android's Rect holds edges where OpenCV's holds a size, so x 10, y 20, width 30, height 40 is
  // passed as 10, 20, 40, 60.
  store(env, object, ids.region, newRect(env, {region.x, region.y, region.br().x, region.br().y}));
  store(env, object, ids.kind, ids.kinds.constant(env, feature.m_FeatureType));
  // One inner Vector for each text line, its coordinates cut to whole numbers.
  store(env, object, ids.lineCorners, newContourVector(env, feature.m_TextLineCorners));
  store(env, object, ids.values,
        newList(env, ListClass::kVector, feature.m_Values,
                [&](const std::wstring& value) { return wstring_to_jstring(env, value); }));
  store(env, object, ids.projectedCorners, newPointVector(env, feature.m_ProjectedCorners));
  return object;
}

}  // namespace

// Called for the lookups alone; the builders later ask for the same three structs.
void cacheTrackedDocumentIds(JNIEnv* env) {
  cachedIds<DocumentIds>(env);
  cachedIds<BoundaryIds>(env);
  cachedIds<FeatureIds>(env);
}

// `document` must outlive the use of the Java object's handle, as no copy of it is made.
jobject newTrackedDocument(JNIEnv* env, const TrackedDocument& document) {
  const DocumentIds& ids = cachedIds<DocumentIds>(env);
  const jobject object = ids.type.create(env);
  // A borrowed address: the Java object does not own the document and must not delete it through
  // this field.
  env->SetLongField(object, ids.handle, toHandle(&document));
  env->SetBooleanField(object, ids.isActive, document.m_IsActive);
  env->SetBooleanField(object, ids.isComplete, document.m_IsComplete);
  env->SetIntField(object, ids.framesStable, document.m_ConsecutiveFramesStable);
  env->SetIntField(object, ids.framesClassified, document.m_ConsecutiveFramesClassified);
  env->SetIntField(object, ids.framesUnclassified, document.m_ConsecutiveFramesUnclassified);
  env->SetBooleanField(object, ids.isContrastLow, document.m_IsInternalContrastLow);
  // The boundary is complete before it is attached, and its own nested references are already
  // dropped.
  store(env, object, ids.boundary, newBoundary(env, document.m_Boundary));
  store(env, object, ids.detectorName, wstring_to_jstring(env, document.m_DetectorName));
  store(env, object, ids.category, wstring_to_jstring(env, document.m_Category));
  store(env, object, ids.feature, newFeature(env, document.m_ReferenceFeature));
  return object;
}

}  // namespace tavex::natives
