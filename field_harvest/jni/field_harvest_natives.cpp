// The fixed test entry com.tavex.mobile.fieldharvest.FieldHarvest.extract: drives the kit's Java
// recogniser over one region of the caller's image.
#include <jni.h>

#include <vector>

#include "field_harvest/jni/java_bridge.h"
#include "jnx/qpxwrapper/qpx_image.h"
#include "natives/support/guard.h"
#include "natives/support/handles.h"
#include "natives/support/local_ref.h"
#include "vel/document/document.h"

using namespace tavex::field_harvest;
using tavex::jnx::qpxwrapper::native::QpxImage;
using tavex::natives::LocalRef;
using tavex::vel::document::Document;

namespace {

// The same region is used for every image; nothing here fits it to the image's size.
constexpr tavex::vel::document::Rectangle kRegion(230, 77, 582, 126);
constexpr wchar_t kResourcesPath[] = L"/data/data/com.tavex.mobile.fieldharvest/files/ocr";
// Given to every returned field in place of a confidence from the recogniser.
constexpr float kResultConfidence = 1.0f;
// Has to match the name of the Java class's long field, since it is looked up by name at run time.
constexpr char kImageHandleField[] = "m_impl";

// A Java image that shows the caller's image while it lives, and none afterwards: a pending
// exception is kept aside while the handle is cleared, so the image is never freed through it.
class LentImage {
 public:
  LentImage(JNIEnv* env, jlong handle)
      : m_env(env), m_image(env, newJavaObject(env, "com/tavex/android/jnx/qpx/QpxImage", "()V")) {
    // Comes before the caller's handle is stored; afterwards, dispose() would act on the caller's
    // image.
    callVoidMethod(env, m_image.get(), "dispose", "()V");
    const LocalRef type(env, env->GetObjectClass(m_image.get()));
    // A failed lookup leaves the constructor before the handle is lent, which matters because the
    // destructor does not run for a half-built object.
    m_handle = tavex::natives::checked(env, env->GetFieldID(type.get(), kImageHandleField, "J"));
    env->SetLongField(m_image.get(), m_handle, handle);
  }
  LentImage(const LentImage&) = delete;
  LentImage& operator=(const LentImage&) = delete;
  ~LentImage() {
    const jthrowable pending = m_env->ExceptionOccurred();
    // JNI does not allow SetLongField while an exception is pending.
    if (pending != nullptr) m_env->ExceptionClear();
    // The Java object may live on until it is collected, so it must lose the handle now. The
    // reference is still valid, as members are destroyed after this body.
    m_env->SetLongField(m_image.get(), m_handle, 0);
    if (pending != nullptr) {
      m_env->Throw(pending);
      // DeleteLocalRef is among the few JNI calls allowed with an exception pending, so it can
      // follow Throw.
      m_env->DeleteLocalRef(pending);
    }
  }

  jobject get() const { return m_image.get(); }

 private:
  JNIEnv* m_env;
  LocalRef<jobject> m_image;
  jfieldID m_handle = nullptr;
};

// Sets up the recogniser before it is given an image. The languages are cleared first so that
// English is the only one added to an empty list.
void prepare(JNIEnv* env, jobject recognizer) {
  const LocalRef resources(env, toJavaString(env, kResourcesPath));
  callVoidMethod(env, recognizer, "setResourcesPath", "(Ljava/lang/String;)V", resources.get());
  callVoidMethod(env, recognizer, "clearLanguages", "()V");
  const LocalRef english(env, toJavaString(env, L"English"));
  callVoidMethod(env, recognizer, "addLanguage", "(Ljava/lang/String;)V", english.get());
  const LocalRef rectangle(env, newJavaObject(env, "android/graphics/Rect", "(IIII)V", kRegion.left,
                                              kRegion.top, kRegion.right, kRegion.bottom));
  callVoidMethod(env, recognizer, "setRect", "(Landroid/graphics/Rect;)V", rectangle.get());
}

// The fields that the recogniser writes into a document of ours.
std::vector<tavex::vel::document::Field> recognizedFields(JNIEnv* env, jlong imageHandle) {
  const LocalRef recognizer(
      env,
      newJavaObject(env, "com/tavex/mobile/fieldharvest/recognition/abbyy/AbbyyRecognizer", "()V"));
  prepare(env, recognizer.get());
  // Declared after the recogniser is prepared, so the handle is lent only around the recognition.
  // The destructor takes it back on return and when a call throws.
  const LentImage image(env, imageHandle);
  // The Java document reaches this object through its handle, so it is declared first and outlives
  // that local reference. It ends with this function, and the Java document must not be used after
  // that.
  Document document;
  const LocalRef javaDocument(
      env, newJavaObject(env, "com/tavex/android/jnx/document/Document", "(JZZ)V",
                         tavex::natives::toHandle(&document), JNI_FALSE, JNI_FALSE));
  callVoidMethod(env, recognizer.get(), "recognize",
                 "(Lcom/tavex/android/jnx/qpx/QpxImage;Lcom/tavex/android/jnx/document/Document;)V",
                 image.get(), javaDocument.get());
  // The fields are returned by value because the document that holds them ends here.
  return document.getFields();
}

}  // namespace

// Returns the handle of a new document, which passes to the caller. The image stays the caller's:
// it is read through its handle and lent to Java for the recognition, but not taken over.
extern "C" JNIEXPORT jlong JNICALL Java_com_tavex_mobile_fieldharvest_FieldHarvest_extract(
    JNIEnv* nativesEnv, jclass, jlong imageHandle) {
  return tavex::natives::guarded(nativesEnv, [&] {
    JNIEnv* env = currentEnv(nativesEnv);
    const QpxImage& image = tavex::natives::fromHandle<QpxImage>(imageHandle);
    const std::vector<tavex::vel::document::Field> fields = recognizedFields(env, imageHandle);
    Document result;
    // The result gets a single page, index 0, with the size of the image, whatever pages the
    // recogniser's document has.
    result.addPage(0, image.getWidth(), image.getHeight());
    for (const tavex::vel::document::Field& field : fields) {
      // Page index, rectangle, label and value are carried over unchanged; only the confidence is
      // replaced.
      result.addField(field.getPageIndex(), field.getRectangle(), field.getLabel(),
                      field.getValue(), kResultConfidence);
    }
    return tavex::natives::newHandle<Document>(std::move(result));
  });
}
