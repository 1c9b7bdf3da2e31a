// Included ahead of the README's example, sends its page through the text-based pre-crop: its
// EQPX_ProcessPage becomes EQPX_ProcessPageEx, with "_DoTextBasedPreCrop_" after its operations.

#include <eqpx.h>
#include <stdio.h>

static int process_page_with_pre_crop(const char* operations, char* report, int report_capacity,
                                      eqpx_image_type* front_input, eqpx_image_type* front_output,
                                      eqpx_image_type* index_output, eqpx_image_type* back_input,
                                      eqpx_image_type* back_output, eqpx_image_type* reserved,
                                      eqpx_progress_callback progress, void* progress_data) {
  char with_pre_crop[1024];
  const int length =
      snprintf(with_pre_crop, sizeof with_pre_crop, "%s_DoTextBasedPreCrop_", operations);
  if (length < 0 || length >= (int)sizeof with_pre_crop) return -1;
  return EQPX_ProcessPageEx(with_pre_crop, report, report_capacity, front_input, front_output,
                            index_output, back_input, back_output, reserved, progress,
                            progress_data, NULL);
}

#define EQPX_ProcessPage process_page_with_pre_crop
