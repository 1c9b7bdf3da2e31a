// A thin host of the image engine's C API: crops pages, and reads passports and cheques.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/api/eqpx.h"

namespace {

constexpr char kUsage[] = R"(usage: capture COMMAND IMAGE [OPTIONS]
  page IMAGE -o OUT [--ops STRING]  process the page and print the report; without --ops, crop and
                                    deskew it. OUT is a .bmp, .jpg, .png, .pnm or .tif file.
  mrz IMAGE                         print the machine-readable zone of a passport or card
  cheque IMAGE                      print the code line of a cheque
)";

constexpr char kCrop[] = "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage_";
constexpr int kReportBytes = 16 << 20;
constexpr int kJpegQuality = 80;

using Arguments = std::span<const char* const>;

std::string status_name(int status) {
#define NAME_IF_EQUAL(name, value) \
  if (status == (value)) return #name;
  EQPX_STATUSES(NAME_IF_EQUAL)
#undef NAME_IF_EQUAL
  return "status";
}

void check(int status, const std::string& action) {
  if (status >= 0) return;
  throw std::runtime_error("cannot " + action + ": " + status_name(status) + " (" +
                           std::to_string(status) + ")");
}

struct Engine {
  Engine() { check(EQPX_Init({}), "start the engine"); }
  ~Engine() { EQPX_Shutdown(); }
};

struct Image : eqpx_image_type {
  Image() : eqpx_image_type{} {}
  explicit Image(const std::string& path) : Image() {
    channels = 3;
    check(EQPX_ReadImageFromFile(path.c_str(), this, nullptr, 0, 0, nullptr), "read " + path);
  }
  Image(const Image&) = delete;
  ~Image() { EQPX_ReleaseImage(this); }
};

int file_type_of(const std::filesystem::path& path) {
  const std::map<std::string, int> types = {{".bmp", EQPX_FILE_BMP},   {".jpg", EQPX_FILE_JPEG},
                                            {".jpeg", EQPX_FILE_JPEG}, {".png", EQPX_FILE_PNG},
                                            {".tif", EQPX_FILE_TIFF},  {".tiff", EQPX_FILE_TIFF},
                                            {".pnm", EQPX_FILE_PNM},   {".pbm", EQPX_FILE_PNM},
                                            {".pgm", EQPX_FILE_PNM},   {".ppm", EQPX_FILE_PNM}};
  std::string extension = path.extension();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!types.contains(extension)) check(VEQPX_UNKNOWN_FILETYPE, "write " + path.string());
  return types.at(extension);
}

void process_page(const char* path, Arguments arguments) {
  std::map<std::string_view, std::string> options = {{"-o", ""}, {"--ops", kCrop}};
  for (; !arguments.empty(); arguments = arguments.subspan(2)) {
    if (arguments.size() < 2 || !options.contains(arguments[0]))
      throw std::invalid_argument(kUsage);
    options[arguments[0]] = arguments[1];
  }
  const std::string& out = options["-o"];
  if (out.empty()) throw std::invalid_argument(kUsage);
  const int type = file_type_of(out);

  Image photograph(path);
  Image page;
  const std::unique_ptr<char[]> report(new char[kReportBytes]);
  report[0] = '\0';
  check(EQPX_ProcessPageEx(options["--ops"].c_str(), report.get(), kReportBytes, &photograph, &page,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        "process the page");

  // A preview may come without an image.
  if (page.rows) {
    check(EQPX_WriteImageToFile(out.c_str(), type, kJpegQuality, nullptr, page), "write " + out);
  }
  std::fputs(report.get(), stdout);
}

void read_mrz(const Image& photograph) {
  mrz_info_type info{};
  info.read_mrz = info.repair_check_digits = 1;
  check(EQPX_GetMRZInfo(&info, photograph), "read the zone");
  if (!info.found) throw std::runtime_error("no machine-readable zone found");
  for (const auto& line : std::span(info.lines, info.line_count)) std::puts(line.text);
}

void read_cheque(const Image& photograph) {
  check_info_type info{};
  info.read_text = info.search_both_directions = 1;
  check(EQPX_GetCheckInfo(&info, photograph), "read the code line");
  if (info.text[0] == '\0') throw std::runtime_error("no code line found");
  std::puts(info.text);
}

void run(Arguments arguments) {
  if (arguments.size() < 2) throw std::invalid_argument(kUsage);
  const std::string_view command = arguments[0];
  const Engine engine;
  if (command == "page") return process_page(arguments[1], arguments.subspan(2));
  if (command == "mrz" && arguments.size() == 2) return read_mrz(Image(arguments[1]));
  if (command == "cheque" && arguments.size() == 2) return read_cheque(Image(arguments[1]));
  throw std::invalid_argument(kUsage);
}

}  // namespace

int main(int count, char** words) {
  const Arguments arguments(words + 1, count - 1);
  try {
    if (std::ranges::count(arguments, std::string_view("--help")) > 0) {
      std::fputs(kUsage, stdout);
    } else {
      run(arguments);
    }
    return 0;
  } catch (const std::invalid_argument& usage) {
    std::fputs(usage.what(), stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "capture: %s\n", error.what());
  }
  return 1;
}
