#include "engine/modules/framework/module.h"

#include <algorithm>

#include "engine/modules/framework/module_timing.h"

namespace eqpx {
namespace {

struct ErrorMapping {
  int internal;
  Status status;
};

constexpr ErrorMapping kErrorMap[] = {
    {-1, Status::kBadHistogram},      {-7, Status::kImageDoesNotExist},
    {-9, Status::kMemoryAlloc},       {-12, Status::kFileRead},
    {-13, Status::kImageWrite},       {-16, Status::kBadHandle},
    {-24, Status::kImageParam},       {-26, Status::kCannotAppend},
    {-47, Status::kBarcodeDriver},    {-49, Status::kBadLineWidth},
    {-57, Status::kBadDpi},           {-67, Status::kBadDpi},
    {-68, Status::kBadPaperSize},     {-95, Status::kBadWidthHeight},
    {-108, Status::kBadPointer},      {-134, Status::kBadPdf},
    {-136, Status::kUnknownFileType}, {-144, Status::kBadFileInternals},
    {-148, Status::kBadChannel},      {-183, Status::kFileOpen},
};

#define EQPX_STATUS_CODE(name, value) value,
constexpr int kPublicCodes[] = {EQPX_STATUSES(EQPX_STATUS_CODE)};
#undef EQPX_STATUS_CODE

// The algorithms fail with public codes, which must not be mapped again.
Status as_public(Status status) {
  const bool is_public = std::ranges::count(kPublicCodes, code_of(status)) > 0;
  return is_public ? status : module_map_error(code_of(status));
}

}  // namespace

Status run_module(SettingsStore& store, const Module& module, PageSide side) {
  store.set_current_side(side);
  if (module.is_bypassed && module.is_bypassed()) return Status::kOk;
  const ModuleContext context = {store, side};
  module_timing_start(context);
  if (module.step) EQPX_TRY(as_public(module.step(context)));
  module_timing_stop(context, module.label, module.starts_image);
  return Status::kOk;
}

Status module_map_error(int code) {
  if (code >= 0 || code == code_of(Status::kUserAbort)) return static_cast<Status>(code);
  for (const ErrorMapping& row : kErrorMap) {
    if (row.internal == code) return row.status;
  }
  return Status::kImageProcessing;
}

}  // namespace eqpx
