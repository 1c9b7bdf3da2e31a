#include "webshellplugin/bridge/helper_methods.h"

#include <exception>
#include <span>

#include "webshellplugin/bridge/corner_dictionary.h"
#include "webshellplugin/bridge/plugin_protocol.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/platform.h"

namespace webshell::bridge {

namespace {

using Names = std::span<const std::string_view>;

constexpr std::string_view kMimeTypes[] = {"MIMETYPE_UNKNOWN", "MIMETYPE_JPEG", "MIMETYPE_PNG",
                                           "MIMETYPE_TIFF", "MIMETYPE_LAST"};
constexpr std::string_view kImageRepresentations[] = {
    "IMAGE_REP_NONE", "IMAGE_REP_BITMAP", "IMAGE_REP_FILE", "IMAGE_REP_BOTH", "IMAGE_REP_LAST"};
constexpr std::string_view kFileRepresentations[] = {"FILE_REP_UNKNOWN", "FILE_STORED",
                                                     "FILE_BUFFERED", "FILE_REP_LAST"};
// The profile's rotations and the processor configuration's rotate types name alike.
constexpr std::string_view kRotations[] = {"ROTATE_NONE", "ROTATE_90", "ROTATE_180", "ROTATE_270",
                                           "ROTATE_AUTO"};
constexpr std::string_view kCropTypes[] = {"CROP_NONE", "CROP_AUTO", "CROP_TETRAGON"};
constexpr std::string_view kTargetFrameCrops[] = {"TARGET_FRAME_CROP_OFF", "TARGET_FRAME_CROP_ON"};
constexpr std::string_view kDeskewTypes[] = {"DESKEW_NONE", "DESKEW_BY_DOCUMENT_EDGES",
                                             "DESKEW_BY_DOCUMENT_CONTENT"};
constexpr std::string_view kCroppingOptions[] = {"CROP_NONE", "CROP_AUTO", "CROP_TETRAGON",
                                                 "CROP_QUICKANALYSIS", "CROP_LAST"};

std::string nameOf(Names names, int value) {
  const bool inside = value >= 0 && static_cast<std::size_t>(value) < names.size();
  return std::string(names[inside ? value : 0]);
}

int valueOf(Names names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (equalsIgnoringCase(names[i], name)) return static_cast<int>(i);
  }
  return 0;
}

// The barcode maps are lists of cases: exact names, and values that need not run in order.
struct BarcodeCase {
  int value;
  std::string_view name;
};

constexpr BarcodeCase kBarcodeTypeNames[] = {
    {1, "PDF417"},  {2, "CODE39"}, {3, "QR"},      {4, "DATAMATRIX"},
    {5, "CODE128"}, {6, "CODE25"}, {7, "EAN"},     {8, "UPC"},
    {9, "CODABAR"}, {10, "AZTEC"}, {11, "CODE93"}, {12, "END_OF_VALID_SETTINGS"}};
constexpr BarcodeCase kBarcodeTypeValues[] = {{0, "UNKNOWN"},
                                              {1, "PDF417"},
                                              {2, "CODE39"},
                                              {3, "QR"},
                                              {4, "DATAMATRIX"},
                                              {5, "CODE128"},
                                              {6, "CODE25"},
                                              {7, "EAN"},
                                              {8, "UPC"},
                                              {9, "CODABAR"},
                                              {10, "AZTEC"},
                                              {11, "CODE93"},
                                              {14, "END_OF_VALID_SETTINGS"}};
constexpr BarcodeCase kBarcodeDataFormats[] = {
    {0, "UNKNOWN"}, {1, "ASCII"}, {2, "BASE_64"}, {3, "END_OF_VALID_SETTINGS"}};
constexpr BarcodeCase kBarcodeDirections[] = {{0, "UNKNOWN"},   {1, "LEFT_RIGHT"},
                                              {2, "TOP_DOWN"},  {3, "RIGHT_LEFT"},
                                              {4, "BOTTOM_UP"}, {5, "END_OF_VALID_SETTINGS"}};

std::string barcodeName(std::span<const BarcodeCase> cases, int value) {
  for (const BarcodeCase& entry : cases) {
    if (entry.value == value && entry.value != 0) return std::string(entry.name);
  }
  return "UNKNOWN";
}

int barcodeValue(std::span<const BarcodeCase> cases, std::string_view name) {
  for (const BarcodeCase& entry : cases) {
    if (entry.name == name) return entry.value;
  }
  return 0;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string tvxHelperMethods::getQAFImageMimeType(int value) { return nameOf(kMimeTypes, value); }
int tvxHelperMethods::mimeTypefromString(std::string_view name) {
  if (equalsIgnoringCase(name, "MIMETYPE_JPG")) return 1;
  if (equalsIgnoringCase(name, "MIMETYPE_TIF")) return 3;
  return valueOf(kMimeTypes, name);
}
std::string tvxHelperMethods::getQAFImageRepresentation(int value) {
  return nameOf(kImageRepresentations, value);
}
int tvxHelperMethods::imageRepresentationFromString(std::string_view name) {
  return valueOf(kImageRepresentations, name);
}
std::string tvxHelperMethods::getQAFFileRepresentation(int value) {
  return nameOf(kFileRepresentations, value);
}
int tvxHelperMethods::fileRepresentationFromString(std::string_view name) {
  return valueOf(kFileRepresentations, name);
}
std::string tvxHelperMethods::getQAFRotationOptions(int value) { return nameOf(kRotations, value); }
int tvxHelperMethods::rotateOptionsFromString(std::string_view name) {
  return valueOf(kRotations, name);
}
std::string tvxHelperMethods::getTVXRotationTypeOptions(int value) {
  return nameOf(kRotations, value);
}
int tvxHelperMethods::rotateTypeFromString(std::string_view name) {
  return valueOf(kRotations, name);
}
std::string tvxHelperMethods::getTVXCropType(int value) { return nameOf(kCropTypes, value); }
int tvxHelperMethods::cropTypeFromString(std::string_view name) {
  return valueOf(kCropTypes, name);
}
std::string tvxHelperMethods::getTargetFrameCrop(int value) {
  return nameOf(kTargetFrameCrops, value);
}
int tvxHelperMethods::targetFrameCropTypeFromString(std::string_view name) {
  return valueOf(kTargetFrameCrops, name);
}
std::string tvxHelperMethods::getDeskewType(int value) { return nameOf(kDeskewTypes, value); }
int tvxHelperMethods::deskewTypeFromString(std::string_view name) {
  return valueOf(kDeskewTypes, name);
}
std::string tvxHelperMethods::getQAFCroppingOptions(int value) {
  return nameOf(kCroppingOptions, value);
}
int tvxHelperMethods::cropOptionsFromString(std::string_view name) {
  return valueOf(kCroppingOptions, name);
}

std::string tvxHelperMethods::getBarcodeTypeFromEnum(int value) {
  return barcodeName(kBarcodeTypeNames, value);
}
int tvxHelperMethods::getBarcodeEnumFromString(std::string_view name) {
  return barcodeValue(kBarcodeTypeValues, name);
}
std::string tvxHelperMethods::getBarcodeDataFormatFromEnum(int value) {
  return barcodeName(kBarcodeDataFormats, value);
}
int tvxHelperMethods::getBarcodeDataEnumString(std::string_view name) {
  return barcodeValue(kBarcodeDataFormats, name);
}
std::string tvxHelperMethods::getBarcodeDirectionFromEnum(int value) {
  return barcodeName(kBarcodeDirections, value);
}
int tvxHelperMethods::getBarcodeDirectionEnumFromString(std::string_view name) {
  return barcodeValue(kBarcodeDirections, name);
}

host::Dictionary tvxHelperMethods::getBoundingBoxDictionaryFromBoundingBox(
    const kit::tvxQAFTetragon& box) {
  return cornerDictionary(box, CornerNumbers::Double);
}

std::string textOfExceptionInFlight() {
  try {
    throw;
  } catch (const std::exception& exception) {
    return exception.what();
  } catch (...) {
    return "an exception of unknown type";
  }
}

// An exception that left a block would end the worker's thread, and the process with it.
void tvxHelperMethods::runInBackground(Services& services, VisitingBlock block,
                                       BlockFailure failed) {
  services.platform().globalQueue().async(
      [presence = services.presence(), block = std::move(block), failed = std::move(failed)] {
        Presence::Visit visit(presence);
        if (!visit) return;
        const BlockAnswers answers;
        std::string reason;
        try {
          block(visit);
          return;
        } catch (...) {
          reason = textOfExceptionInFlight();
        }
        if (!failed || !visit) return;
        try {
          failed(reason);
        } catch (...) {
          // The failure's own answer could not be sent either; the worker goes on.
        }
      });
}

void tvxHelperMethods::runInBackground(Services& services, platform::Block block,
                                       BlockFailure failed) {
  runInBackground(
      services, [block = std::move(block)](Presence::Visit&) { block(); }, std::move(failed));
}

// The writer is queued on behalf of the services' platform, which its dispatch names: the
// services drop such writers before they go, so the dispatch is never called once they have gone.
void tvxHelperMethods::runWhenPathFree(Services& services, const std::string& path,
                                       platform::PathWork work, BlockFailure failed) {
  platform::whenPathFree(
      path, std::move(work),
      [&services, failed = std::move(failed)](platform::Block block) {
        runInBackground(services, std::move(block), failed);
      },
      &services.platform());
}

platform::PathPlace tvxHelperMethods::takePathPlace(Services& services, const std::string& path,
                                                    BlockFailure failed) {
  return platform::PathPlace(
      path,
      [&services, failed = std::move(failed)](platform::Block block) {
        runInBackground(services, std::move(block), failed);
      },
      &services.platform());
}

void tvxHelperMethods::dropPathWriters(platform::Platform& platform) {
  platform::dropWritersOf(&platform);
}

}  // namespace webshell::bridge
