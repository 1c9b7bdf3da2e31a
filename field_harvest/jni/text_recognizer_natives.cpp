// The natives of com.tavex.mobile.fieldharvest.recognition.TextRecognizer. A recogniser handle is
// the address of a cell that owns one recogniser; image, configuration and field handles stay the
// caller's, and result documents are Java's.
#include <jni.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "field_harvest/common/names.h"
#include "field_harvest/common/omra_image.h"
#include "field_harvest/engines/fallback.h"
#include "field_harvest/engines/omra_ocr_configuration.h"
#include "field_harvest/jni/configuration_names.h"
#include "field_harvest/jni/java_bridge.h"
#include "field_harvest/jni/main_document.h"
#include "field_harvest/recognition/sync_text_recognizer.h"
#include "natives/support/guard.h"
#include "natives/support/handles.h"
#include "vel/document/field.h"

using namespace tavex::field_harvest;
using tavex::jnx::qpxwrapper::native::QpxImage;
using tavex::natives::fromHandle;
using tavex::natives::guarded;
using tavex::natives::newHandle;

namespace {

using RecognizerCell = std::unique_ptr<recognition::ISyncTextRecognizer>;

recognition::ISyncTextRecognizer& recognizerOf(jlong handle) {
  return *fromHandle<RecognizerCell>(handle);
}

// Copies of the fields, read before any of them is checked. A null array or a zero handle throws.
std::vector<OcrField> knownFieldsOf(JNIEnv* env, jlongArray handles) {
  if (handles == nullptr) throw std::runtime_error("The field array is null.");
  std::vector<jlong> addresses(static_cast<size_t>(env->GetArrayLength(handles)));
  env->GetLongArrayRegion(handles, 0, static_cast<jsize>(addresses.size()), addresses.data());
  tavex::natives::check(env);
  std::vector<OcrField> fields;
  for (jlong address : addresses) {
    const tavex::vel::document::Field field = fromHandle<tavex::vel::document::Field>(address);
    const auto& box = field.getRectangle();
    fields.push_back({field.getLabel(),
                      field.getValue(),
                      {box.left, box.top, box.right, box.bottom},
                      field.getConfidence()});
  }
  return fields;
}

jlong resultHandle(const document::IDocument& result, std::wstring_view dumpName) {
  tavex::vel::document::Document converted = toMainDocument(result);
  dumpMainDocument(converted, dumpName);
  return newHandle<tavex::vel::document::Document>(std::move(converted));
}

}  // namespace

extern "C" {

JNIEXPORT jobject JNICALL
Java_com_tavex_mobile_fieldharvest_recognition_TextRecognizer_getFindConfigurationNames(JNIEnv* env,
                                                                                        jclass) {
  return guarded(env, [&] {
    return toJavaStringList(currentEnv(env), configurationNames(names::kFindOperation));
  });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_mobile_fieldharvest_recognition_TextRecognizer_getRecognizeConfigurationNames(
    JNIEnv* env, jclass) {
  return guarded(env, [&] {
    return toJavaStringList(currentEnv(env), configurationNames(names::kRecognizeOperation));
  });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_mobile_fieldharvest_recognition_TextRecognizer_construct(JNIEnv* env, jclass) {
  return guarded(env, [] {
    return newHandle<RecognizerCell>(std::make_unique<recognition::SyncTextRecognizer>());
  });
}

JNIEXPORT void JNICALL Java_com_tavex_mobile_fieldharvest_recognition_TextRecognizer_destroy(
    JNIEnv*, jclass, jlong handle) {
  tavex::natives::disposeHandle<RecognizerCell>(handle);
}

// The conversion runs before the recogniser is touched, which keeps its configuration on failure.
JNIEXPORT void JNICALL
Java_com_tavex_mobile_fieldharvest_recognition_TextRecognizer_initializeWithConfiguration(
    JNIEnv* env, jclass, jlong handle, jlong configurationHandle) {
  guarded(env, [&] {
    recognition::ISyncTextRecognizer& recognizer = recognizerOf(handle);
    const ocr_engine::fallback::FallbackConfigurationConverter converter(
        std::make_unique<ocr_engine::fallback::OcrEngineAvailability>());
    const ocr_engine::configuration::OmraOcrConfiguration copy(
        fromHandle<tavex::vel::configuration::Configuration>(configurationHandle));
    recognizer.initialize(converter.convert(copy, /*allowTesseract=*/true));
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_mobile_fieldharvest_recognition_TextRecognizer_findTextLines(
    JNIEnv* env, jclass, jlong handle, jlong imageHandle) {
  return guarded(env, [&] {
    recognition::ISyncTextRecognizer& recognizer = recognizerOf(handle);
    const image::OmraImage image(&fromHandle<QpxImage>(imageHandle));
    return resultHandle(*recognizer.findText(image), L"zepl_find_text.txt");
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_mobile_fieldharvest_recognition_TextRecognizer_recognizeText(
    JNIEnv* env, jclass, jlong handle, jlong imageHandle, jlongArray fieldHandles) {
  return guarded(env, [&] {
    recognition::ISyncTextRecognizer& recognizer = recognizerOf(handle);
    const std::vector<OcrField> knownFields = knownFieldsOf(env, fieldHandles);
    const image::OmraImage image(&fromHandle<QpxImage>(imageHandle));
    return resultHandle(*recognizer.recognizeText(image, knownFields), L"zepl_recognize_text.txt");
  });
}

}  // extern "C"
