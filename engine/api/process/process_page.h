// One processing call: parse, pipeline, outputs and report, over a store that lasts as long.
#pragma once

#include "engine/core/settings_store.h"

namespace eqpx {

// The host's records of one side. Either may be null.
struct SideImages {
  const eqpx_image_type* input = nullptr;
  eqpx_image_type* output = nullptr;
};

struct ProcessRequest {
  const char* operations = nullptr;
  char* report = nullptr;
  int report_capacity = 0;
  SideImages front;
  SideImages back;
  eqpx_image_type* index_output = nullptr;
  eqpx_image_type* reserved = nullptr;
  HostCallbacks host;
};

// Holds the processing claim while it runs. Statuses and ownership are those of ProcessPage.
Status process_page(const ProcessRequest& request);

}  // namespace eqpx
