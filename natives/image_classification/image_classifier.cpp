// The natives of com.tavex.android.jnx.image_classification.ImageClassifier. Failures of the
// classifier go to the log under "ImageClassifierWrapper" and to Java as a RuntimeException;
// images that cannot be read are only logged.

#include "vel/image_classification/image_classifier.h"

#include <android/log.h>

#include <string>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "natives/support/bitmap_images.h"
#include "natives/support/bitmaps.h"
#include "natives/support/handles.h"
#include "natives/support/jni_base.h"
#include "natives/support/local_ref.h"

using namespace tavex::natives;
using tavex::jnx::image_classification::native::ImageClassifier;
using tavex::jnx::qpxwrapper::native::kBitmapInaccessible;
using tavex::jnx::qpxwrapper::native::kUnsupportedBitmapFormat;
using tavex::jnx::qpxwrapper::native::Qpx;
using tavex::jnx::qpxwrapper::native::QpxImage;
using tavex::jnx::utilities::Io;

namespace {

constexpr char kTag[] = "ImageClassifierWrapper";
// Only the Bitmap route passes this resolution; an image read from a file is given none here.
constexpr int kBitmapDpi = 100;

// Finds the native classifier through the Java object's m_ImageClassifierPtr field, so it is
// unusable until nativeStaticInitializer has bound it.
HandleField<ImageClassifier> classifierOf;

// Classes and member ids for building the result list, looked up once by nativeStaticInitializer.
// The ids are null until then, and JNI calls must not be given a null id.
struct ResultIds {
  JavaClass vector;
  jmethodID add = nullptr;
  JavaClass string;
  JavaClass result;
  jfieldID classId = nullptr;
  jfieldID orientation = nullptr;
  jfieldID confidence = nullptr;
};
ResultIds ids;

void log(int priority, const std::string& text) {
  __android_log_write(priority, kTag, text.c_str());
}

// Runs `body` on the object's classifier; its failures are logged at `priority` and raised.
template <class Body>
auto withClassifier(JNIEnv* env, jobject self, int priority, Body body) {
  return guarded(env, [&] {
    try {
      // The classifier is fetched inside the try, so a failure to get it is logged just like a
      // failure of the body.
      return body(classifierOf(env, self));
    } catch (const JavaExceptionPending&) {
      // This handler has to come first: the failure already stands as a Java exception, so it
      // passes on to `guarded` without a log entry.
      throw;
    } catch (const std::exception& error) {
      log(priority, error.what());
      // Rethrown so that `guarded` can raise it in Java; swallowed here, a failed model load would
      // look like a success.
      throw;
    }
  });
}

// Adds the results to the vector; a failure stops it where it is.
void addResults(JNIEnv* env, const ImageClassifier& classifier, jobject results) {
  // Each pass makes three Java objects. Their LocalRefs are scoped to the loop body, so a long
  // result list does not fill the table of local references.
  for (std::size_t i = 0; i < classifier.getNumberOfClassificationResults(); ++i) {
    const auto result = classifier.getClassificationResult(i);
    // The class name goes through UTF-8 because utf8_string_to_jstring splits characters above
    // U+FFFF into surrogate pairs, whereas wstring_to_jstring on its own would cut them to 16
    // bits.
    const LocalRef<jstring> name(
        env, checked(env, utf8_string_to_jstring(env, Io::toUTF8(result.className))));
    const LocalRef<jobject> pair(env, ids.result.create(env));
    env->SetFloatField(pair.get(), ids.confidence, result.confidence);
    // ids.string is bound to the String(String) constructor, so classID receives a new String with
    // the same characters, not `name` itself.
    const LocalRef<jobject> copy(env, ids.string.create(env, name.get()));
    env->SetObjectField(pair.get(), ids.classId, copy.get());
    env->SetIntField(pair.get(), ids.orientation, static_cast<jint>(result.orientation));
    // The boolean from add is ignored; `checked` is there to end the loop when the call has left a
    // Java exception pending, since most JNI calls are not allowed in that state.
    checked(env, env->CallBooleanMethod(results, ids.add, pair.get()));
  }
}

}  // namespace

extern "C" {

// Java has to call this before any native that uses a classifier or builds results. The names and
// signatures must match the Java classes exactly, or the lookups fail.
JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeStaticInitializer(
    JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    classifierOf.bind(env, type, "m_ImageClassifierPtr");
    ids.vector = JavaClass(env, "java/util/Vector");
    ids.add = methodId(env, ids.vector.type(), "add", "(Ljava/lang/Object;)Z");
    ids.string = JavaClass(env, "java/lang/String", "(Ljava/lang/String;)V");
    ids.result = JavaClass(env, "com/tavex/android/jnx/image_classification/ResultPair");
    ids.classId = fieldId(env, ids.result.type(), "classID", "Ljava/lang/String;");
    ids.orientation = fieldId(env, ids.result.type(), "orientation", "I");
    ids.confidence = fieldId(env, ids.result.type(), "confidence", "F");
  });
}

JNIEXPORT jstring JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeGetVersion(JNIEnv* env,
                                                                                  jobject) {
  return guarded(env, [&] { return utf8_string_to_jstring(env, ImageClassifier::getVersion()); });
}

// Only returns the handle. Later calls read it from m_ImageClassifierPtr, so the Java side has to
// store it there.
JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeCreate(JNIEnv* env,
                                                                              jobject) {
  return guarded(env, [] { return newHandle<ImageClassifier>(); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeDispose(JNIEnv* env,
                                                                               jobject self) {
  guarded(env, [&] { classifierOf.dispose(env, self); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeConfigure(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jstring path) {
  withClassifier(env, self, ANDROID_LOG_ERROR, [&](ImageClassifier& classifier) {
    // A null path is accepted: the classifier keeps its settings and Java sees no exception.
    // nativeLoadModel has no such case; there jstring_to_wstring throws on null, which is logged
    // as an error and raised.
    if (path == nullptr) return log(ANDROID_LOG_VERBOSE, "no configuration file");
    classifier.configure(jstring_to_wstring(env, path));
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeLoadModel(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jstring path) {
  withClassifier(env, self, ANDROID_LOG_ERROR, [&](ImageClassifier& classifier) {
    classifier.loadModel(jstring_to_wstring(env, path));
  });
}

// The part of the name after the double underscore encodes the parameter types, by which JNI tells
// the three nativeClassify overloads apart. It must change together with the Java signature.
JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeClassify__Ljava_lang_String_2I(
    JNIEnv* env, jobject self, jstring path, jint maximum) {
  withClassifier(env, self, ANDROID_LOG_VERBOSE, [&](ImageClassifier& classifier) {
    // Cleared before anything can fail, so that after a null path or an unreadable file
    // nativeGetClassificationResults does not hand out the results of the previous image.
    classifier.clearClassificationResults();
    if (path == nullptr) return log(ANDROID_LOG_VERBOSE, "no image file");
    QpxImage image;
    // Any status but 0 ends the call after two log lines. No exception is raised, so Java can tell
    // the failure only by the missing results.
    if (const int status = image.fromFile(jstring_to_utf8_string(env, path)); status != 0) {
      log(ANDROID_LOG_VERBOSE, "Loading image failed with QPX error:");
      return log(ANDROID_LOG_VERBOSE, Qpx::error(status));
    }
    classifier.classifyFromImage(image, maximum);
  });
}

// `pixels` is a native address carried in a Java long. The memory behind it has to stay valid for
// the whole call and agree with the given height and stride.
JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeClassify__IIIIJI(
    JNIEnv* env, jobject self, jint width, jint height, jint bitsPerPixel, jint stride,
    jlong pixels, jint maximum) {
  withClassifier(env, self, ANDROID_LOG_VERBOSE, [&](ImageClassifier& classifier) {
    classifier.classify(width, height, bitsPerPixel, stride, pointerOf<unsigned char>(pixels),
                        maximum, true);
  });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeClassify__Landroid_graphics_Bitmap_2I(
    JNIEnv* env, jobject self, jobject bitmap, jint maximum) {
  withClassifier(env, self, ANDROID_LOG_VERBOSE, [&](ImageClassifier& classifier) {
    classifier.clearClassificationResults();
    const auto info = bitmapInfo(env, bitmap);
    if (!info) return log(ANDROID_LOG_VERBOSE, "AndroidBitmap_getInfo error:");
    // Other formats are turned away before an image is built from the pixels.
    if (info->format != ANDROID_BITMAP_FORMAT_RGBA_8888) {
      return log(ANDROID_LOG_VERBOSE, "ANDROID_BITMAP_FORMAT_RGBA_8888 error:");
    }
    QpxImage image;
    const int status = fromBitmap(env, image, bitmap, kBitmapDpi);
    // These two codes are tested ahead of the general check, so they are reported as a bitmap
    // problem and do not reach Qpx::error.
    if (status == kBitmapInaccessible || status == kUnsupportedBitmapFormat) {
      return log(ANDROID_LOG_VERBOSE, "AndroidBitmap_lockPixels");
    }
    if (status < 0) {
      log(ANDROID_LOG_VERBOSE, "Initialize QPX image error:");
      return log(ANDROID_LOG_VERBOSE, Qpx::error(status));
    }
    classifier.classifyFromImage(image, maximum);
  });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_image_1classification_ImageClassifier_nativeGetClassificationResults(
    JNIEnv* env, jobject self) {
  // Java gets the results read before a failure, with the exception.
  return guarded(env, [&]() -> jobject {
    const ImageClassifier& classifier = classifierOf(env, self);
    // Kept as a plain local reference because it is the return value; a LocalRef would release it
    // before Java received it.
    const jobject results = ids.vector.create(env);
    try {
      addResults(env, classifier, results);
    } catch (const JavaExceptionPending&) {
      throw;
    } catch (const std::exception& error) {
      log(ANDROID_LOG_VERBOSE, error.what());
      // This only makes the exception pending; the C++ code runs on to the return below, and Java
      // sees the exception once the native has returned.
      tavex::jnx::base::throwJavaException(env, error.what());
    }
    return results;
  });
}

}  // extern "C"
