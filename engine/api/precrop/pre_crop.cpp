// Processes a photograph within the extent of its printed text, and distrusts a page that is found
// far from that text.
#include <cstring>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/api/operations/external_results.h"
#include "engine/api/process/process_page.h"
#include "engine/core/text.h"

using namespace eqpx;

namespace {

// Room for the text pass's own report. ScanTextLines reads the text lines out of it afterwards, so
// it is kept apart from the host's report buffer, whose size the host chooses.
constexpr int kTextReportBytes = 750000;

// Operations for the first pass over the whole input. It is given no output image, and what the
// pre-crop takes from it is the report.
constexpr char kTextPass[] =
    "_DoNoPageDetection__DeviceType_2_DoFindTextMP_"
    "_LoadInlineSetting_[CBinarize.Contrast_Slider_Pos.Int=5]"
    "_LoadInlineSetting_[CBinarize.Cleanup_Slider_Pos.Int=5]"
    "_LoadInlineSetting_[CFindText.MinCompHeight.Int=6]";

// The four numbers are filled in by clip_to_text in the order top, left, width, height. Moving a
// setting here means moving its argument there as well.
constexpr char kClipPass[] =
    "_DeviceType_0_LoadInlineSetting_[QPX.ManualClip.Enable=1]"
    "_LoadInlineSetting_[QPX.ManualClip.Top=%d]_LoadInlineSetting_[QPX.ManualClip.Left=%d]"
    "_LoadInlineSetting_[QPX.ManualClip.Width=%d]_LoadInlineSetting_[QPX.ManualClip.Height=%d]"
    "_LoadInlineSetting_[CBrdCrop.Border_Crop_Error_Action.Int=1]";

// An operations token, the state field that it sets, and the range it may have, with both ends
// allowed.
struct Option {
  const char* token;
  int mpc_state::*member;
  int minimum;
  int maximum;
};

// A token missing from the operations leaves the default that Initialize gave its field. A value
// out of range fails the whole call: an expansion of 150 is taken, 151 is not.
constexpr Option kOptions[] = {
    {"_TextBasedPreCropTextROIPercent_", &mpc_state::text_roi_percent, 0, 25},
    {"_TextBasedPreCropTextFCZPercent_", &mpc_state::corner_zone_percent, 0, 25},
    {"_TextBasedPreCropExpansionPercent_", &mpc_state::expansion_percent, 50, 150},
    {"_TextBasedPreCropRejectCropCornerOutsideLimit_", &mpc_state::outside_limit, 0, 1500},
    {"_TextBasedPreCropRejectCropCornerInsideLimit_", &mpc_state::inside_limit, 0, 4000},
    {"_TextBasedPreCropLogType_", &mpc_state::log_type, 0, 7},
    {"_TextBasedPreCropUseOrigImageIfCropRejected_", &mpc_state::use_original_if_rejected, 0, 1},
    {"_TextBasedPreCropMinimumClipSize_", &mpc_state::min_clip_size, 0, 9999},
};

// Appends tokens to the host's operations. The offsets are the clip's left and top, which
// process_page reads back to relate the report to the unclipped image. It takes the last
// occurrence of each token, so offsets appended here win over any that the host wrote itself.
String adjusted(const char* operations, bool add_offsets, bool no_detection,
                const mpc_state& state) {
  String text = operations;
  if (add_offsets) {
    append_format(text, "_Adjust_Metadata_for_Offset_X_%12d_Adjust_Metadata_for_Offset_Y_%12d",
                  state.left, state.top);
  }
  return no_detection ? text + "_DoNoPageDetection_" : text;
}

// Catches the failed allocation inside the body, before guarded can see it, so that these entry
// points report kPreCropAlloc for it.
template <class Body>
int guarded_pre_crop(Body body) {
  return guarded([&] {
    try {
      return body();
    } catch (const std::bad_alloc&) {
      return Status::kPreCropAlloc;
    }
  });
}

class PreCrop {
 public:
  explicit PreCrop(const ProcessRequest& request) : request_(request) {}

  // Finds the text, processes the image or its clip, and compares the page found with the text. A
  // rejected page costs one more pass, and its status and report are then what the host gets.
  Status run() {
    EQPX_TRY(find_text());
    // Without an accepted text line both sides are still 0 from Initialize, so no clip is tried
    // and the whole image is processed.
    if (state_.right > state_.left) clip_to_text();
    EQPX_TRY(process(state_.clip, false));
    EvaluateCrop(&state_, request_.report);
    if (!state_.rejected) return Status::kOk;

    // Must come before the second pass, whose FixupCorners writes over the corners found by the
    // first.
    SaveRejectedCropInfo(&state_);
    // The next pass resets the output record without freeing its pixels, so the rejected image has
    // to be released here first.
    EQPX_ReleaseImage(request_.front.output);
    // Processes again without page detection, on the clip if there is one, or on the host's image
    // if the option asks for that after a rejection.
    return process(state_.clip && !state_.use_original_if_rejected, true);
  }

 private:
  // An ordinary processing call, which takes and gives up the processing claim by itself.
  static Status pass(const String& operations, SideImages images, char* report, int capacity) {
    // Clears the whole buffer, so that the scans that follow can't read what an earlier pass left
    // there.
    std::memset(report, 0, capacity);
    return static_cast<Status>(guarded([&] {
      return process_page({operations.c_str(), report, capacity, images});
    }));
  }

  Status find_text() {
    const eqpx_image_type& input = *request_.front.input;
    Vector<char> report(kTextReportBytes);
    EQPX_TRY(pass(kTextPass, {&input}, report.data(), kTextReportBytes));

    // Initialize replaces the whole state, so it must come before the options are read. The
    // options must in turn come before ScanTextLines, which uses the region, corner zone and
    // expansion.
    Initialize(&state_, input.width, input.height);
    SplitOperations split;
    EQPX_TRY(split_external_results(request_.operations, split));
    for (const auto& [token, member, minimum, maximum] : kOptions) {
      EQPX_TRY(static_cast<Status>(SetIntPropertyFromOps(split.commands.c_str(), token,
                                                         &(state_.*member), minimum, maximum)));
    }
    ScanTextLines(&state_, report.data());
    return Status::kOk;
  }

  // A clip that fails only leaves the image unclipped.
  void clip_to_text() {
    // The widened extent can reach past the image. Holding it to the image also lets EvaluateClip
    // recognise an extent that covers the whole image, which it does by comparing for equality.
    state_.left = std::max(state_.left, 0);
    state_.top = std::max(state_.top, 0);
    state_.right = std::min(state_.right, state_.width);
    state_.bottom = std::min(state_.bottom, state_.height);
    EvaluateClip(&state_);
    if (!state_.clip) return;

    eqpx_image_type clipped{};
    // On failure clip becomes 0, so the processing pass takes the host's image and adds no
    // offsets. That pass also writes over the report left here.
    state_.clip =
        !failed(pass(format_text(kClipPass, state_.top, state_.left, state_.right - state_.left,
                                 state_.bottom - state_.top),
                     {request_.front.input, &clipped}, request_.report, request_.report_capacity));
    clipped_ = Image::adopt(clipped);
  }

  // One full processing pass for the host. With on_clip set, clipped_ must already hold the clip,
  // and the offsets go along with it. The page corners are then read from the new report into the
  // state.
  Status process(bool on_clip, bool no_detection) {
    EQPX_TRY(pass(adjusted(request_.operations, on_clip, no_detection, state_),
                  {on_clip ? &clipped_.record() : request_.front.input, request_.front.output},
                  request_.report, request_.report_capacity));
    FixupCorners(&state_, request_.report);
    return Status::kOk;
  }

  const ProcessRequest& request_;
  mpc_state state_{};
  Image clipped_;
};

}  // namespace

int ProcessOneWithTextBasedPreCropEx(eqpx_image_type* front_input, eqpx_image_type* front_output,
                                     const char* path, int page_index, const char* operations,
                                     char* report, int report_capacity, eqpx_progress_callback,
                                     void*, int*) {
  return guarded_pre_crop([&] {
    // The report pointer is checked before its first byte is written, and a capacity of zero is
    // refused because not even the terminator would fit.
    EQPX_TRY(required(operations, report));
    if (report_capacity <= 0) return Status::kMetadataOverflow;
    report[0] = '\0';

    // Without a front image the file's page is read; without a file either, none can be.
    eqpx_image_type read{};
    if (!front_input &&
        (!path || EQPX_ReadImageFromFile(path, &read, nullptr, 0, page_index, nullptr) < 0)) {
      return Status::kFileRead;
    }
    // Owns the pixels of a page read from the file until run has returned. When the host gave an
    // image, read is still empty.
    const Image owner = Image::adopt(read);
    const ProcessRequest request = {
        operations, report, report_capacity, {front_input ? front_input : &read, front_output}};
    return PreCrop(request).run();
  });
}

int AddMetaAdjustToOps(char** text, const char* operations, int add_offsets, int no_detection,
                       const mpc_state* state) {
  return guarded_pre_crop([&] {
    EQPX_TRY(required(text, operations, state));
    // Builds the new string in full before the old one is freed. So operations may point at *text
    // itself, and a failed allocation leaves *text as it was.
    const String result = adjusted(operations, add_offsets, no_detection, *state);
    char* copy = Allocator<char>().allocate(result.size() + 1);
    copy_text({copy, result.size() + 1}, result);
    engine_free(*text);
    *text = copy;
    return Status::kOk;
  });
}
