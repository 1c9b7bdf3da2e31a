// A thin host of the image engine's C API: crops pages, and reads passports and cheques.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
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
#include <utility>
#include <vector>

#include "engine/api/eqpx.h"
#include "examples/capture/code_line_judgement.h"
#include "examples/capture/zone_judgement.h"

namespace {

constexpr char kUsage[] = R"(usage: capture COMMAND IMAGE [OPTIONS]
  page IMAGE -o OUT [--ops STRING]  process the page and print the report; without --ops, crop and
                                    deskew it. OUT is a .bmp, .jpg, .png, .pnm or .tif file.
  mrz IMAGE                         print the machine-readable zone of a passport or card, when it
                                    is whole and its check digits hold as read
  cheque IMAGE                      print the code line of a cheque, when it holds a routing
                                    field whose checksum holds and an on-us field after it
  --version                         print the version of the image engine's library
  --help, -h                        print this
Exits with 0 when done, 1 when it fails, and 2 when the command line is wrong.
)";

constexpr char kCrop[] = "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage_";
constexpr int kReportBytes = 16 << 20;
constexpr int kJpegQuality = 80;
// The most pixels a side that the JPEG encoder takes, a little under the 65,535 that the file's
// header could give.
constexpr int kJpegMostPixels = 65500;
// Below this short side, in pixels, the characters of a zone or a code line may be narrower than
// the 8 pixels that the engine's searches take as characters.
constexpr int kSmallPictureSide = 600;
constexpr char kSmallPictureAdvice[] =
    "characters may be narrower than the 8 pixels searched: enlarge it 1.1 to 2 times (bicubic) "
    "and try again";

using Arguments = std::span<const char* const>;

// The system's reason why a write of standard output failed first, or 0.
int output_failure = 0;

// Writes to standard output, keeping the reason of its first failure.
void print(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && output_failure == 0) {
    output_failure = errno;
  }
}

void print_line(std::string_view line) {
  print(line);
  print("\n");
}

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

// The type of file that OUT names, refused before any work when OUT is a folder or unreachable.
int file_type_of(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) {
    throw std::runtime_error("cannot write " + path.string() + ": it is a folder");
  }
  // A file that is not there yet is written; a link loop or a name too long is not.
  if (error && status.type() != fs::file_type::not_found) {
    throw std::runtime_error("cannot write " + path.string() + ": " + error.message());
  }
  const std::map<std::string, int> types = {{".bmp", EQPX_FILE_BMP},   {".jpg", EQPX_FILE_JPEG},
                                            {".jpeg", EQPX_FILE_JPEG}, {".png", EQPX_FILE_PNG},
                                            {".tif", EQPX_FILE_TIFF},  {".tiff", EQPX_FILE_TIFF},
                                            {".pnm", EQPX_FILE_PNM},   {".pbm", EQPX_FILE_PNM},
                                            {".pgm", EQPX_FILE_PNM},   {".ppm", EQPX_FILE_PNM}};
  std::string extension = path.extension();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!types.contains(extension)) {
    throw UsageError("cannot write " + path.string() +
                     ": OUT must be a .bmp, .jpg, .png, .pnm or .tif file");
  }
  return types.at(extension);
}

// Why the encoder will refuse the page, said before it is asked, which gives only a code; or
// nothing. A TIFF file's gray and colour pages are compressed as JPEG in strips of rows, which
// limits their width alone; its 1-bit pages are not JPEG.
std::string unencodable(const Image& page, int type) {
  const std::string size = std::to_string(page.width) + " x " + std::to_string(page.height);
  if (type == EQPX_FILE_JPEG && std::max(page.width, page.height) > kJpegMostPixels) {
    return "a JPEG file takes at most 65,500 pixels a side, and the page is " + size;
  }
  if (type == EQPX_FILE_TIFF && page.bits != 1 && page.width > kJpegMostPixels) {
    return "a TIFF file of a gray or colour page takes at most 65,500 pixels of width, and the "
           "page is " +
           size;
  }
  return "";
}

// Replaces `out` through the engine's writer, the one writer of whole files, so that neither a
// reader nor another run writing `out` ever meets a part of a page and a failure leaves the old
// file as eqpx.h says. The engine leaves the system's reason for a failure to open or write the
// file in errno.
void write_page(const Image& page, const std::string& out, int type) {
  if (const std::string refusal = unencodable(page, type); !refusal.empty()) {
    throw std::runtime_error("cannot write " + out + ": " + refusal);
  }
  const int status = EQPX_WriteImageToFile(out.c_str(), type, kJpegQuality, nullptr, page);
  const int reason = errno;
  if (status == VEQPX_IP_FILE_OPEN_ERROR || status == VEQPX_IP_IMAGE_WRITE_ERROR) {
    throw std::runtime_error("cannot write " + out + ": " + std::strerror(reason));
  }
  check(status, "write " + out);
}

bool is_option(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

bool is_word(std::string_view text) {
  const auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto is_letter_or_digit = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  };
  return !text.empty() && is_letter(text[0]) && std::ranges::all_of(text, is_letter_or_digit);
}

// The first underscore from `from` on that stands outside brackets, which hold settings, paths and
// texts of their own.
size_t next_underscore(std::string_view ops, size_t from) {
  int depth = 0;
  for (size_t at = from; at < ops.size(); ++at) {
    const char c = ops[at];
    if (c == '_' && depth == 0) return at;
    if (c == '[' || c == '{' || c == '<') ++depth;
    if ((c == ']' || c == '}' || c == '>') && depth > 0) --depth;
  }
  return std::string_view::npos;
}

// Past eleven numbers, each ended by a comma, the last of which counts the bytes that follow.
size_t end_of_barcode(std::string_view ops, size_t from) {
  constexpr int kNumbers = 11;
  constexpr int kMostBytes = 2500;
  int length = 0;
  for (int number = 0; number < kNumbers; ++number) {
    const size_t comma = ops.find(',', from);
    if (comma == std::string_view::npos) return from;
    std::from_chars(ops.data() + from, ops.data() + comma, length);
    from = comma + 1;
  }
  return std::min(ops.size(), from + std::clamp(length, 0, kMostBytes));
}

// Where the value that follows `token` at `from` ends, for the values that may hold underscores;
// any other value runs to the next underscore.
size_t end_of_value(std::string_view ops, std::string_view token, size_t from) {
  constexpr std::string_view kFormatEnd = "_Format";
  if (token == "_MetadataFormat_" && ops.substr(from).starts_with("Metadata_")) {
    const size_t end = ops.find(kFormatEnd, from);
    return end == std::string_view::npos ? from : end + kFormatEnd.size();
  }
  if (token == "_ExternalBarcodeFront_" || token == "_ExternalBarcodeBack_") {
    return end_of_barcode(ops, from);
  }
  return from;
}

// The names of the words "_Name_" that stand where tokens do but that the engine, which ignores
// them, does not know. A token's own name may hold underscores.
std::vector<std::string> unknown_operations(std::string_view ops) {
  constexpr size_t npos = std::string_view::npos;
  const auto is_token = [ops](size_t first, size_t last) {
    return EQPX_IsOperationsToken(std::string(ops.substr(first, last - first + 1)).c_str()) != 0;
  };
  std::vector<std::string> unknown;
  for (size_t at = next_underscore(ops, 0); at != npos;) {
    const size_t close = ops.find('_', at + 1);
    if (close == npos) break;
    const std::string_view name = ops.substr(at + 1, close - at - 1);
    if (!is_word(name)) {
      at = next_underscore(ops, at + 1);
      continue;
    }
    size_t end = close;
    while (end != npos && !is_token(at, end)) {
      const size_t next = ops.find('_', end + 1);
      end = next != npos && is_word(ops.substr(end + 1, next - end - 1)) ? next : npos;
    }
    if (end == npos) {
      if (std::ranges::count(unknown, name) == 0) unknown.emplace_back(name);
      end = close;
    }
    at = next_underscore(ops, end_of_value(ops, ops.substr(at, end - at + 1), end + 1));
  }
  return unknown;
}

void process_page(const std::string& path, Arguments arguments) {
  std::map<std::string_view, std::string> options = {{"-o", ""}, {"--ops", kCrop}};
  if (is_option(path)) {
    throw UsageError(options.contains(path) ? path + " comes after IMAGE"
                                            : "unknown option " + path);
  }
  std::vector<std::string_view> given;
  for (; !arguments.empty(); arguments = arguments.subspan(2)) {
    const std::string_view option = arguments[0];
    if (!options.contains(option)) throw UsageError("unknown option " + std::string(option));
    if (arguments.size() < 2) throw UsageError(std::string(option) + " needs a value");
    if (std::ranges::count(given, option) > 0) {
      throw UsageError(std::string(option) + " is given twice");
    }
    given.push_back(option);
    options[option] = arguments[1];
  }
  const std::string& out = options["-o"];
  if (out.empty()) throw UsageError("page needs -o OUT");
  const int type = file_type_of(out);
  check_image_file(path);
  for (const std::string& name : unknown_operations(options["--ops"])) {
    std::fprintf(stderr, "capture: unknown operation %s: ignored\n", name.c_str());
  }

  const Engine engine;
  Image photograph(path);
  Image page;
  const std::unique_ptr<char[]> report(new char[kReportBytes]);
  report[0] = '\0';
  const int status =
      EQPX_ProcessPageEx(options["--ops"].c_str(), report.get(), kReportBytes, &photograph, &page,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (status == VEQPX_OPERATIONS_STRING_ERROR) {
    throw UsageError("--ops holds a value that the engine does not take: " + status_name(status) +
                     " (" + std::to_string(status) + ")");
  }
  check(status, "process the page");

  // A preview may come without an image.
  if (page.rows) write_page(page, out, type);
  print(report.get());
}

// Why the characters of a zone or a code line, `what`, may have been missed or misread in a small
// picture; or nothing.
std::string small_picture_hint(const Image& photograph, std::string_view what) {
  if (std::min(photograph.width, photograph.height) >= kSmallPictureSide) return "";
  return " (in a picture of " + std::to_string(photograph.width) + " x " +
         std::to_string(photograph.height) + " pixels, " + std::string(what) + " " +
         kSmallPictureAdvice + ")";
}

void read_mrz(const Image& photograph) {
  constexpr char kZone[] = "a zone's";
  mrz_info_type info{};
  check(capture::read_zone(photograph, info), "read the zone");
  if (!info.found) {
    throw std::runtime_error("no machine-readable zone found" +
                             small_picture_hint(photograph, kZone));
  }
  if (const std::string refusal = capture::refusal_of(info); !refusal.empty()) {
    throw std::runtime_error(refusal + small_picture_hint(photograph, kZone));
  }
  for (const std::string& line : capture::zone_lines(info)) print_line(line);
}

void read_cheque(const Image& photograph) {
  constexpr char kCodeLine[] = "a code line's";
  check_info_type info{};
  info.read_text = info.search_both_directions = 1;
  check(EQPX_GetCheckInfo(&info, photograph), "read the code line");
  if (info.text[0] == '\0') {
    throw std::runtime_error("no code line found" + small_picture_hint(photograph, kCodeLine));
  }
  if (const std::string refusal = capture::refusal_of(info); !refusal.empty()) {
    throw std::runtime_error(refusal + small_picture_hint(photograph, kCodeLine));
  }
  print_line(capture::code_line_of(info));
}

// Reads one image with a command that takes nothing else.
void read_image(const std::string& command, Arguments images, void (*read)(const Image&)) {
  const auto option = std::ranges::find_if(images, is_option);
  if (option != images.end()) throw UsageError("unknown option " + std::string(*option));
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
    if (!rest.empty()) throw UsageError("--version takes nothing more");
    char version[64] = "";
    EQPX_GetVersion(version, sizeof version);
    print_line("capture (DocSight) " + std::string(version));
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

// Throws the system's reason when not all that was printed reached standard output and it closed,
// as on a full disk, or where it was closed before the host started.
void close_output() {
  if (std::fclose(stdout) != 0 && output_failure == 0) output_failure = errno;
  if (output_failure != 0) {
    throw std::runtime_error(std::string("cannot write the output: ") +
                             std::strerror(output_failure));
  }
}

}  // namespace

int main(int count, char** words) {
  // A limit on the size of files fails the write, which is told as any failed write, instead of
  // ending the host.
  std::signal(SIGXFSZ, SIG_IGN);
  const Arguments arguments(words + 1, count - 1);
  try {
    const auto is_help = [](std::string_view word) { return word == "--help" || word == "-h"; };
    if (std::ranges::any_of(arguments, is_help)) {
      print(kUsage);
    } else {
      run(arguments);
    }
    close_output();
    return 0;
  } catch (const UsageError& usage) {
    std::fprintf(stderr, "capture: %s\n%s", usage.what(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "capture: %s\n", error.what());
  }
  return 1;
}
