// The natives of capture.ZoneJudgement, through which the Java host judges a zone by the rules and
// in the words of `capture mrz`, which are the same code, its check digits included: the main
// library's fields hold the lines as the engine repaired them, on which every check digit holds,
// and its verdict on them comes after that repair, which no check digit can vouch for.
#include "examples/capture/zone_judgement.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "jnx/qpxwrapper/qpx.h"
#include "natives/support/guard.h"
#include "natives/support/handles.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using tavex::jnx::qpxwrapper::native::Qpx;
using tavex::jnx::qpxwrapper::native::QpxImage;

namespace {

std::vector<std::string> strings_of(JNIEnv* env, jobjectArray array) {
  if (array == nullptr) throw std::invalid_argument("the lines are null");
  std::vector<std::string> strings;
  const jsize count = env->GetArrayLength(array);
  for (jsize index = 0; index < count; ++index) {
    const auto string = static_cast<jstring>(env->GetObjectArrayElement(array, index));
    if (string == nullptr) throw std::invalid_argument("a line is null");
    strings.push_back(jstring_to_utf8_string(env, string));
    env->DeleteLocalRef(string);
  }
  return strings;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_capture_ZoneJudgement_refusalOf(JNIEnv* env, jclass, jlong image,
                                                               jobjectArray printed) {
  return guarded(env, kUnlogged, [&]() -> jstring {
    const std::vector<std::string> lines = strings_of(env, printed);
    std::string refusal;
    const int status = capture::judge_printed(*fromHandle<QpxImage>(image).Image(), lines, refusal);
    if (status < 0)
      throw std::runtime_error(std::string("cannot read the zone: ") + Qpx::error(status));
    return refusal.empty() ? nullptr : checked(env, utf8_string_to_jstring(env, refusal));
  });
}

}  // extern "C"
