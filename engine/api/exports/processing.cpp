// The page-processing calls.
#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/operations/external_results.h"
#include "engine/api/process/process_page.h"

using namespace eqpx;

namespace {

// A malformed string asks for nothing: the processing call will refuse it.
bool asks_for_pre_crop(const char* operations) {
  SplitOperations split;
  // The order of the tests matters: null is ruled out before the split, and split.commands is read
  // only if the split succeeded. The token counts only in that commands part, not in the external
  // results that were split off.
  return operations && !failed(split_external_results(operations, split)) &&
         split.commands.find("_DoTextBasedPreCrop_") != String::npos;
}

}  // namespace

int ProcessPage(const char* operations, char* report, int report_capacity,
                eqpx_image_type* front_input, eqpx_image_type* front_output,
                eqpx_image_type* index_output, eqpx_image_type* back_input,
                eqpx_image_type* back_output, eqpx_image_type* reserved,
                eqpx_progress_callback progress, void* progress_data, int* abort_flag) {
  // This wrapper does not itself test whether the engine is started.
  return guarded([&] {
    // Front and back are pairs of input and output. All image arguments have the same pointer
    // type, so the compiler would not notice two that were swapped.
    return process_page({.operations = operations,
                         .report = report,
                         .report_capacity = report_capacity,
                         .front = {front_input, front_output},
                         .back = {back_input, back_output},
                         .index_output = index_output,
                         .reserved = reserved,
                         .host = {progress, progress_data, abort_flag}});
  });
}

int EQPX_ProcessPage(const char* operations, char* report, int report_capacity,
                     eqpx_image_type* front_input, eqpx_image_type* front_output,
                     eqpx_image_type* index_output, eqpx_image_type* back_input,
                     eqpx_image_type* back_output, eqpx_image_type* reserved,
                     eqpx_progress_callback progress, void* progress_data) {
  // Passes no abort flag. It goes straight to ProcessPage, so the pre-crop token is not looked for
  // here as it is in EQPX_ProcessPageEx.
  return ProcessPage(operations, report, report_capacity, front_input, front_output, index_output,
                     back_input, back_output, reserved, progress, progress_data, nullptr);
}

int EQPX_ProcessPageEx(const char* operations, char* report, int report_capacity,
                       eqpx_image_type* front_input, eqpx_image_type* front_output,
                       eqpx_image_type* index_output, eqpx_image_type* back_input,
                       eqpx_image_type* back_output, eqpx_image_type* reserved,
                       eqpx_progress_callback progress, void* progress_data, int* abort_flag) {
  // The outer guard is there for the search of the operations text, which runs before the inner
  // calls. Their int results are returned unchanged.
  return guarded([&] {
    // The pre-crop route takes the front images only; the back, index and reserved images are not
    // passed on. Everything else, including a null or malformed operations text, goes to
    // ProcessPage.
    if (asks_for_pre_crop(operations)) {
      return ProcessOneWithTextBasedPreCropEx(front_input, front_output, nullptr, 0, operations,
                                              report, report_capacity, progress, progress_data,
                                              abort_flag);
    }
    return ProcessPage(operations, report, report_capacity, front_input, front_output, index_output,
                       back_input, back_output, reserved, progress, progress_data, abort_flag);
  });
}
