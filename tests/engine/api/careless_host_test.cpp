// What a host that calls carelessly gets: a status for every null it passes where a call needs a
// pointer, no crash from the calls that answer with a value, and -9 for an image record without
// pixels whatever its other fields hold.
#include <cstring>
#include <functional>
#include <memory>

#include "engine/core/settings_store.h"
#include "tests/engine/api/api_test_support.h"

namespace eqpx {
namespace {

using namespace test_support;

// One call with one bad argument, kept as data. Building a row calls nothing; the call happens
// when expect_rows invokes `run`.
struct Row {
  const char* call;
  // This and `call` serve only the failure message. Nothing ties them to the argument that `run`
  // really leaves out, so the three have to be kept in step by hand.
  const char* null_argument;  // Or, in the table of empty records, the case.
  int expected;
  // The closures mostly refer to the fixture and to locals of the test by reference, so a row must
  // be run before those go out of scope.
  std::function<int()> run;
};

// Runs the rows in their order and goes on after a mismatch, so one run reports every wrong
// status. The rows of a test share the fixture's variables: what one call writes, the next one
// sees.
void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Names the row in a failure, for example "EQPX_GetNumImages with path"; the trace ends with
    // the iteration.
    SCOPED_TRACE(std::string(row.call) + " with " + row.null_argument);
    EXPECT_EQ(row.run(), row.expected);
  }
}

// Holds a usable argument for each kind of pointer that the calls take, so that a row can spoil
// one argument and the status can be laid to that one. GoogleTest builds a new fixture for each
// test, so no values carry over from one test to the next.
class CarelessHost : public ApiTest {
 protected:
  // Has to stay declared before `image`, whose initializer uses it: members are built in the order
  // of their declaration.
  const Image page = make_image({40, 40, 8, 1, 300, 300}, 200);
  const eqpx_image_type image = page.record();
  // Starts zeroed, so its `rows` are null. The tests rely on that when they check afterwards that
  // no refused call left an image here.
  eqpx_image_type out{};
  // Many rows pass the literal 400 as its size, so a change of the length has to be made there
  // too.
  char text[400] = "";
  int number = 0;
  uint32_t value = 0;
  uint8_t byte = 0;
  double real = 0;
  tetragon_type corners{};
  lmw_store_type store;
  mpc_state state{};
  // Receives the text that AddMetaAdjustToOps would build. Null at the start, so that a refused
  // call can be seen to have left it alone.
  char* built = nullptr;

  // Runs after a failed expectation too, so an image or a text that a call produced against
  // expectation is still released. The scratch folder goes later, in the base class's destructor.
  ~CarelessHost() override {
    EQPX_ReleaseImage(&out);
    engine_free(built);
  }
};

// Collects all rows first and runs them at the end. Most nulls are expected to give -102, but not
// all: the metadata loader answers -1006, a null store gives -16 when a setting is written and 2
// when one is read, and a page that comes from nowhere gives -8.
TEST_F(CarelessHost, EveryNullThatACallNeedsGivesTheStatusOfTheHeader) {
  // Well-formed operations for the rows whose fault lies in another argument.
  constexpr char kOps[] = "_DeviceType_2_DoCropCorrection_";
  // Only a name: this test never writes the file. A row that passes it along with a null pointer
  // thus expects the null to decide the status, and not the absent file.
  const std::string file = path_of("page.bmp");
  // Points into `file`, so `file` must stay unchanged until the rows have run.
  const char* path = file.c_str();

  // Not const, because the loops below append the rows of functions that share a signature.
  std::vector<Row> rows = {
      {"EQPX_CreateImage", "image", -102,
       [&] { return EQPX_CreateImage(nullptr, 8, 1, 5, 5, 300, 300, 1); }},
      {"EQPX_WriteImageToFile", "path", -102,
       [&] { return EQPX_WriteImageToFile(nullptr, EQPX_FILE_BMP, 80, nullptr, image); }},
      {"EQPX_AppendImageToFile", "path", -102,
       [&] { return EQPX_AppendImageToFile(nullptr, EQPX_FILE_TIFF, 80, nullptr, image); }},
      {"EQPX_WriteImageToBuffer", "size", -102,
       [&] {
         // The buffer is null as well, but the row is about the size.
         return EQPX_WriteImageToBuffer(nullptr, nullptr, EQPX_FILE_BMP, 80, nullptr, image);
       }},
      {"EQPX_ReadImageFromFile", "path", -102,
       [&] { return EQPX_ReadImageFromFile(nullptr, &out, text, 400, 0, &number); }},
      {"EQPX_ReadImageFromFile", "image", -102,
       [&] { return EQPX_ReadImageFromFile(path, nullptr, text, 400, 0, &number); }},
      {"EQPX_ReadImageFromBuffer", "data", -102,
       [&] { return EQPX_ReadImageFromBuffer(nullptr, 10, &out, text, 400, 0, &number); }},
      {"EQPX_ReadImageFromBuffer", "image", -102,
       [&] { return EQPX_ReadImageFromBuffer("BM", 2, nullptr, text, 400, 0, &number); }},
      {"EQPX_GetNumImages", "path", -102, [&] { return EQPX_GetNumImages(nullptr, &number); }},
      {"EQPX_GetNumImages", "count", -102, [&] { return EQPX_GetNumImages(path, nullptr); }},
      {"EQPX_LoadRelevantMetadata", "metadata", -1006,
       [&] { return EQPX_LoadRelevantMetadata(nullptr, text); }},
      {"EQPX_LoadRelevantMetadata", "operations", -1006,
       [&] { return EQPX_LoadRelevantMetadata("Model: X\n", nullptr); }},

      {"ProcessPage", "operations", -102,
       [&] {
         // The front image is `out`, which has no pixels. With valid pointers such a front gives
         // -2, as the last test shows, so -102 here means that the null operations are noticed
         // before the front is judged.
         return ProcessPage(nullptr, text, 400, &out, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
       }},
      {"ProcessPage", "report", -102,
       [&] {
         return ProcessPage(kOps, nullptr, 400, &out, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr);
       }},
      {"EQPX_ProcessPage", "operations", -102,
       [&] {
         return EQPX_ProcessPage(nullptr, text, 400, &out, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
       }},
      {"EQPX_ProcessPage", "report", -102,
       [&] {
         return EQPX_ProcessPage(kOps, nullptr, 400, &out, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
       }},
      {"EQPX_ProcessPageEx", "operations", -102,
       [&] {
         return EQPX_ProcessPageEx(nullptr, text, 400, &out, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
       }},
      {"EQPX_ProcessPageEx", "report of a pre-crop", -102,
       [&] {
         // Names the pre-crop, which kOps does not, so the null report is tried with that
         // operation asked for.
         return EQPX_ProcessPageEx("_DoTextBasedPreCrop_", nullptr, 400, &out, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
       }},
      {"ProcessOneWithTextBasedPreCropEx", "operations", -102,
       [&] {
         return ProcessOneWithTextBasedPreCropEx(&out, nullptr, nullptr, 0, nullptr, text, 400,
                                                 nullptr, nullptr, nullptr);
       }},
      {"ProcessOneWithTextBasedPreCropEx", "report", -102,
       [&] {
         return ProcessOneWithTextBasedPreCropEx(&out, nullptr, nullptr, 0, kOps, nullptr, 400,
                                                 nullptr, nullptr, nullptr);
       }},
      // No page to read.
      {"ProcessOneWithTextBasedPreCropEx", "front_input and path", -8,
       [&] {
         // Operations and report are in order here, and only a source for the page is lacking: the
         // front record and the path are both null. That has a status of its own, -8, and does not
         // count as a null argument.
         return ProcessOneWithTextBasedPreCropEx(nullptr, nullptr, nullptr, 0, kOps, text, 400,
                                                 nullptr, nullptr, nullptr);
       }},
      {"EQPX_FastCameraPreview", "corners", -102,
       [&] { return EQPX_FastCameraPreview({}, 1, &out, nullptr, image); }},
      // Before the frame is looked at.
      {"EQPX_FastCameraPreview", "corners, and an empty frame", -102,
       [&] { return EQPX_FastCameraPreview({}, 1, nullptr, nullptr, eqpx_image_type{}); }},
      {"EQPX_DetectScaledPage", "token", -102,
       [&] { return EQPX_DetectScaledPage({}, nullptr, {}, image); }},

      {"EQPX_CreateZEPL", "image_name", -102,
       [&] {
         return EQPX_CreateZEPL(text, &number, nullptr, nullptr, "{}", nullptr, image, 1, 0);
       }},
      {"EQPX_CreateZEPL", "report", -102,
       [&] {
         return EQPX_CreateZEPL(text, &number, nullptr, "a.jpg", nullptr, nullptr, image, 1, 0);
       }},
      {"EQPX_CreateZEPL", "size of a buffer", -102,
       [&] {
         // A buffer whose size is not given is refused. Leaving out both is allowed: the last test
         // does so and expects 0.
         return EQPX_CreateZEPL(text, nullptr, nullptr, "a.jpg", "{}", nullptr, image, 1, 0);
       }},

      {"EQPX_GetCheckInfo", "info", -102, [&] { return EQPX_GetCheckInfo(nullptr, image); }},
      {"EQPX_GetMRZInfo", "info", -102, [&] { return EQPX_GetMRZInfo(nullptr, image); }},
      {"EQPX_VerifyCreditCardCheckDigit", "number", -102,
       [&] { return EQPX_VerifyCreditCardCheckDigit(nullptr, &number); }},
      {"EQPX_VerifyCreditCardCheckDigit", "valid", -102,
       [&] { return EQPX_VerifyCreditCardCheckDigit("4111111111111111", nullptr); }},

      {"EQPX_convert_ARGB_to_BGR", "out", -102,
       [&] { return EQPX_convert_ARGB_to_BGR(nullptr, image); }},
      {"EQPX_convert_and_scale_ARGB_to_BGR", "out", -102,
       [&] { return EQPX_convert_and_scale_ARGB_to_BGR(nullptr, 2, image); }},
      {"EQPX_convert_BGR_to_ARGB", "out", -102,
       [&] { return EQPX_convert_BGR_to_ARGB(nullptr, 0, 0, image); }},
      {"EQPX_ScaleImage", "out", -102,
       [&] { return EQPX_ScaleImage(0, 0, nullptr, 0, 0, nullptr, 0.5, image); }},
      {"EQPX_normalize_color_channels", "min_gain", -102,
       [&] {
         // `real` stands in for the gain that is not under test; the row for a null image uses it
         // for both gains.
         return EQPX_normalize_color_channels(1, nullptr, 20, 230, 1, nullptr, 9, &real, &out);
       }},
      {"EQPX_normalize_color_channels", "max_gain", -102,
       [&] {
         return EQPX_normalize_color_channels(1, nullptr, 20, 230, 1, &real, 9, nullptr, &out);
       }},
      {"EQPX_normalize_color_channels", "image", -102,
       [&] {
         return EQPX_normalize_color_channels(1, nullptr, 20, 230, 1, &real, 9, &real, nullptr);
       }},
      {"EQPX_OffsetCorners", "out", -102,
       [&] { return EQPX_OffsetCorners(nullptr, 100, 50, 1, 1, 1, 1, corners); }},
      {"EQPX_GetTimer", "milliseconds", -102, [&] { return EQPX_GetTimer(3, nullptr); }},

      {"LMW_SetSettingDword", "store", -16,
       [&] { return LMW_SetSettingDword(nullptr, 0, "A.Int", "Attribute.Value", 1); }},
      {"LMW_SetSettingDword", "name", -102,
       [&] { return LMW_SetSettingDword(&store, 0, nullptr, "Attribute.Value", 1); }},
      {"LMW_GetSettingDword", "store", 2,
       [&] { return LMW_GetSettingDword(nullptr, 0, "A.Int", "Attribute.Value", &value); }},
      {"LMW_GetSettingDword", "name", -102,
       [&] { return LMW_GetSettingDword(&store, 0, nullptr, "Attribute.Value", &value); }},
      {"LMW_GetSettingDword", "value", -102,
       [&] { return LMW_GetSettingDword(&store, 0, "A.Int", "Attribute.Value", nullptr); }},
      {"LMW_GetSettingByte", "store", 2,
       [&] { return LMW_GetSettingByte(nullptr, 0, "A.Int", "Attribute.Value", &byte); }},
      {"LMW_GetSettingByte", "name", -102,
       [&] { return LMW_GetSettingByte(&store, 0, nullptr, "Attribute.Value", &byte); }},
      {"LMW_GetSettingByte", "value", -102,
       [&] { return LMW_GetSettingByte(&store, 0, "A.Int", "Attribute.Value", nullptr); }},
      {"lookup", "maps", 2, [&] { return lookup(nullptr, 0, "A", &value); }},
      {"lookup", "name", -102, [&] { return lookup(&store, 0, nullptr, &value); }},
      {"lookup", "value", -102, [&] { return lookup(&store, 0, "A", nullptr); }},

      {"Initialize", "state", -102, [&] { return Initialize(nullptr, 10, 10); }},
      {"SetIntPropertyFromOps", "operations", -102,
       [&] { return SetIntPropertyFromOps(nullptr, "_X_", &number, 0, 9); }},
      {"SetIntPropertyFromOps", "token", -102,
       [&] { return SetIntPropertyFromOps("_X_5", nullptr, &number, 0, 9); }},
      {"SetIntPropertyFromOps", "value", -102,
       [&] { return SetIntPropertyFromOps("_X_5", "_X_", nullptr, 0, 9); }},
      {"EvaluateClip", "state", -102, [&] { return EvaluateClip(nullptr); }},
      {"EvaluateCropCornerCheckOutside", "state", -102,
       [&] { return EvaluateCropCornerCheckOutside(nullptr); }},
      {"EvaluateCropCornerCheckInside", "state", -102,
       [&] { return EvaluateCropCornerCheckInside(nullptr); }},
      {"AddMetaAdjustToOps", "text", -102,
       [&] { return AddMetaAdjustToOps(nullptr, kOps, 1, 1, &state); }},
      {"AddMetaAdjustToOps", "operations", -102,
       [&] { return AddMetaAdjustToOps(&built, nullptr, 1, 1, &state); }},
      {"AddMetaAdjustToOps", "state", -102,
       [&] { return AddMetaAdjustToOps(&built, kOps, 1, 1, nullptr); }},
  };

  // The readers of a report and of its text lines.
  using ReportCopy = int (*)(const char*, const char*, const char*, char*);
  // Two functions with one signature, four pointers each: eight rows. Only the first entry spells
  // out its type, from which the type of the list is deduced, so a further entry belongs after it.
  for (const auto& [name, copy] :
       {std::pair<const char*, ReportCopy>{"EQPX_CopyFoundCornersData", EQPX_CopyFoundCornersData},
        {"EQPX_CopyFoundTetragonSidesData", EQPX_CopyFoundTetragonSidesData}}) {
    // `copy` is captured by value because the list it comes from is gone when the loop ends, while
    // the closure runs only in expect_rows. `name` may be stored as a pointer, since it points to
    // a string literal.
    rows.push_back(
        {name, "report", -102, [this, copy] { return copy(nullptr, "Page", "_X_", text); }});
    rows.push_back(
        {name, "marker", -102, [this, copy] { return copy("{}", nullptr, "_X_", text); }});
    rows.push_back(
        {name, "prefix", -102, [this, copy] { return copy("{}", "Page", nullptr, text); }});
    rows.push_back(
        {name, "out", -102, [this, copy] { return copy("{}", "Page", "_X_", nullptr); }});
  }
  using JsonReportCopy = int (*)(const char*, const char*, const char*, const char*, char*);
  // The Ex forms take one more text in front. It has no row of its own; the four pointers behind
  // it are tested as above.
  for (const auto& [name, copy] :
       {std::pair<const char*, JsonReportCopy>{"EQPX_CopyFoundCornersDataEx",
                                               EQPX_CopyFoundCornersDataEx},
        {"EQPX_CopyFoundTetragonSidesDataEx", EQPX_CopyFoundTetragonSidesDataEx}}) {
    rows.push_back(
        {name, "report", -102, [this, copy] { return copy("", nullptr, "Page", "_X_", text); }});
    rows.push_back(
        {name, "marker", -102, [this, copy] { return copy("", "{}", nullptr, "_X_", text); }});
    rows.push_back(
        {name, "prefix", -102, [this, copy] { return copy("", "{}", "Page", nullptr, text); }});
    rows.push_back(
        {name, "out", -102, [this, copy] { return copy("", "{}", "Page", "_X_", nullptr); }});
  }
  using StateAndReport = int (*)(mpc_state*, const char*);
  // Six functions with two pointers each give twelve rows. As above, each closure keeps its own
  // copy of the function pointer.
  for (const auto& [name, read] :
       {std::pair<const char*, StateAndReport>{"ParseTextLines", ParseTextLines},
        {"ScanTextLines", ScanTextLines},
        {"FixupCorners", FixupCorners},
        {"ParseRectangularization", ParseRectangularization},
        {"ParseAutoRotation", ParseAutoRotation},
        {"EvaluateCrop", EvaluateCrop}}) {
    // The report is a valid, empty object, so only the state can be the reason for the refusal.
    rows.push_back({name, "state", -102, [this, read] { return read(nullptr, "{}"); }});
    rows.push_back({name, "report", -102, [this, read] { return read(&state, nullptr); }});
  }

  // Each of the six counted pointers in turn.
  for (int missing = 0; missing < 6; ++missing) {
    // `missing` is copied into the closure, since the loop variable has changed and gone by the
    // time the row runs; the fixture's members are still reached by reference.
    rows.push_back({"EQPX_MatchStrings", "one of its pointers", -102, [&, missing] {
                      // Passes its pointer on unless its index is the one left out. With missing =
                      // 2 both strings arrive as they are, given(text, 2) yields null and the
                      // three counts all point to `number`.
                      const auto given = [&](auto* pointer, int index) {
                        return index == missing ? nullptr : pointer;
                      };
                      return EQPX_MatchStrings(EQPX_MATCH_BY_DIFFERENCE, given("ab", 0),
                                               given("ac", 1), given(text, 2), given(&number, 3),
                                               given(&number, 4), given(&number, 5));
                    }});
  }

  // The rows run here, so one that is appended after this line would never be tried.
  expect_rows(rows);
  // Several rows pass `out` as the target along with a null elsewhere; none of those calls may
  // have put an image into it.
  EXPECT_TRUE(out.rows == nullptr);
  // The rows of AddMetaAdjustToOps that pass `built` must fail before they hand over a text.
  EXPECT_EQ(built, nullptr);
}

// These calls have no status for a null. Many rows pass simply by returning, since a crash would
// end the whole test program; the others check the harmless value that comes back. An expected 1
// is the result of a comparison with nullptr that holds.
TEST_F(CarelessHost, CallsThatAnswerWithAValueTakeANullCalmly) {
  // Turns a call without a result into a row's `run`, which returns 0 once the call has come back.
  // The call is captured by value, as the lambda given to `done` is a temporary that ends with the
  // table's initializer.
  const auto done = [](auto call) {
    return [call] {
      call();
      return 0;
    };
  };
  // Not zero, so that the row of Tvx_Tiff_To_Buffer_Finish can tell a written zero from an
  // untouched variable.
  int length = 7, total = 7;
  // The opposite case: the rows of ExtendPointFromCenter pass its address, and the value must
  // still be 7 afterwards.
  number = 7;
  const std::vector<Row> rows = {
      {"EQPX_GetVersion", "buffer", 0, done([] { EQPX_GetVersion(nullptr, 10); })},
      {"EQPX_InitImage", "image", 0, done([] { EQPX_InitImage(nullptr); })},
      {"EQPX_ReleaseImage", "image", 0, done([] { EQPX_ReleaseImage(nullptr); })},
      {"EQPX_IsOperationsToken", "text", 0, [] { return EQPX_IsOperationsToken(nullptr); }},
      {"EQPX_initialize_Lmw", "store", 1, [] { return EQPX_initialize_Lmw(nullptr) == nullptr; }},
      {"EQPX_release_Lmw", "store", 0, done([] { EQPX_release_Lmw(nullptr); })},
      {"Tvx_Tiff_From_Buffer", "stream", 1,
       [] { return Tvx_Tiff_From_Buffer("II*", 3, nullptr) == nullptr; }},
      {"Tvx_Tiff_From_Buffer_Finish", "stream", 0,
       done([] { Tvx_Tiff_From_Buffer_Finish(nullptr); })},
      {"Tvx_Tiff_To_Buffer", "stream", 1, [] { return Tvx_Tiff_To_Buffer(nullptr) == nullptr; }},
      {"Tvx_Tiff_To_Buffer_Flush", "stream", 1,
       [] { return Tvx_Tiff_To_Buffer_Flush(nullptr) == nullptr; }},
      // An empty file: nothing to copy.
      {"Tvx_Tiff_To_Buffer_Finish", "stream", 0,
       [&] {
         Tvx_Tiff_To_Buffer_Finish(nullptr, reinterpret_cast<unsigned char*>(text), &length,
                                   &total);
         // Expected to be 0, so both lengths must have been set; if the call ignored them the sum
         // would be 14.
         return length + total;
       }},
      {"StoreLineInfo", "state", 0, [] { return StoreLineInfo(nullptr, "{ \"TLx\": 5", 0); }},
      {"StoreLineInfo", "line_text", 0, [&] { return StoreLineInfo(&state, nullptr, 0); }},
      {"SaveRejectedCropInfo", "state", 0, done([] { SaveRejectedCropInfo(nullptr); })},
      {"ExtendPointFromCenter", "state", 0,
       done([&] { ExtendPointFromCenter(nullptr, 1, 1, 0, 0, &number, &number); })},
      {"ExtendPointFromCenter", "x_out", 0,
       done([&] { ExtendPointFromCenter(&state, 1, 1, 0, 0, nullptr, &number); })},
      {"ExtendPointFromCenter", "y_out", 0,
       done([&] { ExtendPointFromCenter(&state, 1, 1, 0, 0, &number, nullptr); })},
      {"rotate_cw_90", "state", 0, done([] { rotate_cw_90(nullptr); })},
      {"fixVal", "text", 0, [] { return fixVal(nullptr, "\"TLx\""); }},
      {"fixVal", "name", 0, [] { return fixVal("\"TLx\": 5", nullptr); }},
      {"good_integer_string", "text", 0, [] { return good_integer_string(nullptr); }},
      {"strstr_last", "text", 1, [] { return strstr_last(nullptr, "a") == nullptr; }},
      {"strstr_last", "pattern", 1, [] { return strstr_last("a", nullptr) == nullptr; }},
      {"ParentFolder", "path", 0, [&] { return ParentFolder(nullptr, text, 400); }},
      {"ParentFolder", "folder", 0, [] { return ParentFolder("a\\b", nullptr, 400); }},
  };
  expect_rows(rows);
  // Two of the rows pass this variable for one coordinate and null for the other, so a call that
  // moved half of the point would show up here.
  EXPECT_EQ(number, 7) << "the point is not moved";
}

// A record emptied by EQPX_InitImage, whose other fields then hold `garbage`.
eqpx_image_type emptied(const std::vector<unsigned char>& garbage) {
  // `garbage` must hold at least sizeof record bytes. They are copied in raw, so the record's
  // pointers may lead anywhere until EQPX_InitImage has run.
  eqpx_image_type record;
  std::memcpy(&record, garbage.data(), sizeof record);
  EQPX_InitImage(&record);
  return record;
}

// The refusal has to rest on the lack of pixels alone, so the same calls are made with five
// records that differ in what their other fields hold: never written, those of a good image, all
// zero, and random twice.
TEST_F(CarelessHost, ARecordWithoutPixelsIsRefusedWhateverItsOtherFieldsHold) {
  // A fixed seed, so that a failing record comes back in the next run.
  std::mt19937 chance(57);
  std::vector<std::vector<unsigned char>> garbage(4, std::vector<unsigned char>(sizeof image));
  // Fills all four buffers with the low bytes of random numbers. The first two are overwritten
  // below, which leaves the last two random.
  for (auto& bytes : garbage) std::ranges::generate(bytes, [&] { return chance(); });
  // Fields that describe a fine image, and so would lead a call on to the rows.
  std::memcpy(garbage[0].data(), &image, sizeof image);
  std::ranges::fill(garbage[1], 0);
  // Fields never written: only a memory checker sees what is read of them.
  const auto unwritten = std::make_unique_for_overwrite<eqpx_image_type>();
  EQPX_InitImage(unwritten.get());

  // Copying carries the unwritten state of the fields along. Checkers that track it, such as
  // MemorySanitizer, report a decision based on such a field and not the copy itself.
  std::vector<eqpx_image_type> records = {*unwritten};
  for (const auto& bytes : garbage) records.push_back(emptied(bytes));
  const std::string file = path_of("page.bmp");
  // Never written either. EQPX_CreateZEPL gets it as the name of the image beside which the XML
  // would go.
  const std::string beside = path_of("page.jpg");
  for (size_t i = 0; i < records.size(); ++i) {
    // Record 0 is the one with unwritten fields; records 1 to 4 come from garbage[0] to
    // garbage[3], so "record 1" in a failure means the fields of a fine image.
    SCOPED_TRACE("record " + std::to_string(i));
    // A copy of its own for each round, because some calls below take the record by pointer and
    // could change it.
    eqpx_image_type empty = records[i];
    const eqpx_preview_params_type check_dpi = {100, 600, 0, 1};
    mrz_info_type mrz{};
    check_info_type check{};
    // The room in `text`, passed by pointer to EQPX_WriteImageToBuffer. Set again for each record,
    // since a call may write to it.
    number = sizeof text;
    // The table is a temporary that lives until expect_rows returns, so its closures may refer to
    // the locals of this round. The second text names the case here; no pointer that a call needs
    // is null.
    expect_rows({
        {"EQPX_WriteImageToFile", "BMP", -9,
         [&] { return EQPX_WriteImageToFile(file.c_str(), EQPX_FILE_BMP, 80, nullptr, empty); }},
        {"EQPX_AppendImageToFile", "TIFF", -9,
         [&] { return EQPX_AppendImageToFile(file.c_str(), EQPX_FILE_TIFF, 80, nullptr, empty); }},
        {"EQPX_WriteImageToBuffer", "PNG", -9,
         [&] {
           return EQPX_WriteImageToBuffer(reinterpret_cast<unsigned char*>(text), &number,
                                          EQPX_FILE_PNG, 80, nullptr, empty);
         }},
        {"EQPX_FastCameraPreview", "whole frame", -9,
         [&] { return EQPX_FastCameraPreview(check_dpi, 1, &out, &corners, empty); }},
        {"EQPX_FastCameraPreview", "reduced frame", -9,
         [&] { return EQPX_FastCameraPreview(check_dpi, 2, nullptr, &corners, empty); }},
        {"EQPX_DetectScaledPage", "", -9,
         [&] { return EQPX_DetectScaledPage({}, text, {}, empty); }},
        {"EQPX_GetCheckInfo", "", -9, [&] { return EQPX_GetCheckInfo(&check, empty); }},
        {"EQPX_GetMRZInfo", "", -9, [&] { return EQPX_GetMRZInfo(&mrz, empty); }},
        {"EQPX_IntelligentFieldDetection", "", -9,
         [&] { return EQPX_IntelligentFieldDetection(empty); }},
        {"EQPX_convert_ARGB_to_BGR", "", -9, [&] { return EQPX_convert_ARGB_to_BGR(&out, empty); }},
        {"EQPX_convert_and_scale_ARGB_to_BGR", "", -9,
         [&] { return EQPX_convert_and_scale_ARGB_to_BGR(&out, 2, empty); }},
        {"EQPX_convert_BGR_to_ARGB", "", -9,
         [&] { return EQPX_convert_BGR_to_ARGB(&out, 1, 9, empty); }},
        {"EQPX_ScaleImage", "halving", -9,
         [&] { return EQPX_ScaleImage(0, 0, nullptr, 0, 0, &out, 0.5, empty); }},
        {"EQPX_ScaleImage", "box", -9,
         [&] { return EQPX_ScaleImage(80, 80, nullptr, 1, 1, &out, 0, empty); }},
        {"EQPX_normalize_color_channels", "", -9,
         [&] {
           // The record is passed by pointer here, and the gains are in place, so the lack of
           // pixels is the one fault left.
           return EQPX_normalize_color_channels(1, nullptr, 20, 230, 1, &real, 9, &real, &empty);
         }},
        // For processing, an empty front is no front image.
        {"ProcessPage", "front_input", -2,
         [&] {
           // Operations, report and size are usable, so -2 is the answer to the empty front
           // itself, where the image calls above give -9.
           return ProcessPage("_DeviceType_2", text, sizeof text, &empty, &out, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr);
         }},
        {"ProcessOneWithTextBasedPreCropEx", "front_input", -2,
         [&] {
           // A record without pixels gives -2, while a null in its place, with no path either,
           // gives -8 in the first test.
           return ProcessOneWithTextBasedPreCropEx(&empty, &out, nullptr, 0, "_DeviceType_2", text,
                                                   sizeof text, nullptr, nullptr, nullptr);
         }},
        // Without a buffer and a path the XML goes beside an image, and there is none.
        {"EQPX_CreateZEPL", "beside the image", 0,
         [&] {
           // Buffer and size are both null, which selects the file beside the image. The call is
           // expected to succeed without writing one, and the check after the loop confirms that.
           return EQPX_CreateZEPL(nullptr, nullptr, nullptr, beside.c_str(), "{}", nullptr, empty,
                                  1, 0);
         }},
    });
    // Checked in each round, while the trace still names the record, because many rows offer `out`
    // as a target.
    EXPECT_TRUE(out.rows == nullptr);
  }
  // The write and the append both aim at this path. A refused call must not even leave an empty
  // file behind, for any of the five records.
  EXPECT_FALSE(std::filesystem::exists(file));
  // The name that the XML would get beside page.jpg, with the extension replaced.
  EXPECT_FALSE(std::filesystem::exists(path_of("page.zepl")));
}

}  // namespace
}  // namespace eqpx
