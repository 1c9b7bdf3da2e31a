// A thin host of the image engine's C API: crops pages, and reads passports and cheques.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  --version                         print the version of the library
)";

constexpr char kCrop[] = "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage_";
constexpr int kReportBytes = 16 << 20;
constexpr int kJpegQuality = 80;

using Arguments = std::span<const char* const>;

// A command line that the host does not take: the message, then the usage.
struct UsageError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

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

// Says why a file cannot be an image before the engine is asked, which only gives a code.
void check_image_file(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    throw std::runtime_error("cannot read " + path + ": no such file");
  }
  if (fs::is_directory(status))
    throw std::runtime_error("cannot read " + path + ": it is a folder");
  if (error) throw std::runtime_error("cannot read " + path + ": " + error.message());
  std::FILE* const file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  std::fclose(file);
}

struct Image : eqpx_image_type {
  Image() : eqpx_image_type{} {}
  // The file has passed check_image_file: what the engine refuses is its content.
  explicit Image(const std::string& path) : Image() {
    channels = 3;
    check(EQPX_ReadImageFromFile(path.c_str(), this, nullptr, 0, 0, nullptr),
          "read " + path + ": not a readable image");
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

[[noreturn]] void fail_to_write(const std::string& out, int error) {
  throw std::runtime_error("cannot write " + out + ": " + std::strerror(error));
}

// Writes beside `out` under an unused name and renames that over `out` once it is complete, so
// that neither a reader nor another run writing `out` ever meets a part of a page.
void write_whole(const Image& page, const std::string& out, int type) {
  const std::filesystem::path target(out);
  std::string partial =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int file = mkstemp(partial.data());
  if (file < 0) fail_to_write(out, errno);
  // mkstemp makes the file private; the page gets the mode of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(file, 0666 & ~mask);
  close(file);
  const int status = EQPX_WriteImageToFile(partial.c_str(), type, kJpegQuality, nullptr, page);
  if (status >= 0 && std::rename(partial.c_str(), out.c_str()) == 0) return;
  const int error = errno;
  std::remove(partial.c_str());
  check(status, "write " + out);
  fail_to_write(out, error);
}

void process_page(const std::string& path, Arguments arguments) {
  std::map<std::string_view, std::string> options = {{"-o", ""}, {"--ops", kCrop}};
  for (; !arguments.empty(); arguments = arguments.subspan(2)) {
    const std::string_view option = arguments[0];
    if (!options.contains(option)) throw UsageError("unknown option " + std::string(option));
    if (arguments.size() < 2) throw UsageError(std::string(option) + " needs a value");
    options[option] = arguments[1];
  }
  const std::string& out = options["-o"];
  if (out.empty()) throw UsageError("page needs -o OUT");
  const int type = file_type_of(out);
  check_image_file(path);

  const Engine engine;
  Image photograph(path);
  Image page;
  const std::unique_ptr<char[]> report(new char[kReportBytes]);
  report[0] = '\0';
  check(EQPX_ProcessPageEx(options["--ops"].c_str(), report.get(), kReportBytes, &photograph, &page,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        "process the page");

  // A preview may come without an image.
  if (page.rows) write_whole(page, out, type);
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

// Reads one image with a command that takes nothing else.
void read_image(const std::string& command, Arguments images, void (*read)(const Image&)) {
  if (images.size() != 1) throw UsageError(command + " takes one image");
  check_image_file(images[0]);
  const Engine engine;
  read(Image(images[0]));
}

void run(Arguments arguments) {
  if (arguments.empty()) throw UsageError("no command");
  const std::string command = arguments[0];
  const Arguments rest = arguments.subspan(1);
  if (command == "--version") {
    std::puts("capture (DocSight) " DOCSIGHT_VERSION);
  } else if (command == "page") {
    if (rest.empty()) throw UsageError("page takes an image");
    process_page(rest[0], rest.subspan(1));
  } else if (command == "mrz") {
    read_image(command, rest, read_mrz);
  } else if (command == "cheque") {
    read_image(command, rest, read_cheque);
  } else {
    throw UsageError("unknown command " + command);
  }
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
  } catch (const UsageError& usage) {
    std::fprintf(stderr, "capture: %s\n%s", usage.what(), kUsage);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "capture: %s\n", error.what());
  }
  return 1;
}
