// The natives of com.tavex.android.jnx.document.DocumentConsolidator.

#include "vel/document/consolidation/document_consolidator.h"

#include <utility>

#include "natives/support/handles.h"

using namespace tavex::natives;
using namespace tavex::vel::document;

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_DocumentConsolidator_nativeMergeFields(
    JNIEnv* env, jclass, jlong source, jlong target) {
  return guarded(env, [&] {
    Document merged = fromHandle<Document>(target);
    DocumentConsolidator::mergeFields(fromHandle<Document>(source), merged, /*single_label=*/true,
                                      /*take_source_location=*/false, /*confirm_matches=*/true);
    return newHandle<Document>(std::move(merged));
  });
}

}  // extern "C"
