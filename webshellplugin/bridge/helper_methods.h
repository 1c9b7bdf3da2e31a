// The maps between the page's upper-case option names and the kit's enumeration values, and the
// one way in which services run long work in the background.
//
// Names read without regard to case and answer the first entry (value 0) when unknown; a value
// outside a table answers the table's first name. Barcode names are matched exactly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "webshellplugin/bridge/presence.h"
#include "webshellplugin/host/value.h"
#include "webshellplugin/kit/geometry.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/platform/queues.h"

namespace webshell::platform {
class Platform;
}

namespace webshell::bridge {

class Services;

// A background block that is given the services' visit it runs in, to leave it for a wait.
using VisitingBlock = std::function<void(Presence::Visit& visit)>;

// Told what ended a background block that threw: the exception's text.
using BlockFailure = std::function<void(const std::string& reason)>;

struct tvxHelperMethods {
  static std::string getQAFImageMimeType(int value);
  static int mimeTypefromString(std::string_view name);  // also "MIMETYPE_JPG", "MIMETYPE_TIF"
  static std::string getQAFImageRepresentation(int value);
  static int imageRepresentationFromString(std::string_view name);
  static std::string getQAFFileRepresentation(int value);
  static int fileRepresentationFromString(std::string_view name);
  static std::string getQAFRotationOptions(int value);
  static int rotateOptionsFromString(std::string_view name);
  static std::string getTVXRotationTypeOptions(int value);
  static int rotateTypeFromString(std::string_view name);
  static std::string getTVXCropType(int value);
  static int cropTypeFromString(std::string_view name);
  static std::string getTargetFrameCrop(int value);
  static int targetFrameCropTypeFromString(std::string_view name);
  static std::string getDeskewType(int value);
  static int deskewTypeFromString(std::string_view name);
  static std::string getQAFCroppingOptions(int value);
  static int cropOptionsFromString(std::string_view name);

  static std::string getBarcodeTypeFromEnum(int value);
  static int getBarcodeEnumFromString(std::string_view name);
  static std::string getBarcodeDataFormatFromEnum(int value);
  static int getBarcodeDataEnumString(std::string_view name);
  static std::string getBarcodeDirectionFromEnum(int value);
  static int getBarcodeDirectionEnumFromString(std::string_view name);

  // "TopLeft", "TopRight", "BottomLeft", "BottomRight", each {"x", "y"} as doubles.
  static host::Dictionary getBoundingBoxDictionaryFromBoundingBox(const kit::tvxQAFTetragon& box);

  // Queues the block on the global queue of default priority and returns at once. The block runs
  // in a visit of the services, and not at all once they have begun to go. A block that throws
  // ends there and its worker goes on to the next; `failed`, when given, is then told why, on the
  // same thread, while `BlockAnswers` still holds what the block answered, if the block is still
  // in its visit.
  static void runInBackground(Services& services, VisitingBlock block, BlockFailure failed = {});
  static void runInBackground(Services& services, platform::Block block, BlockFailure failed = {});
  // Runs `work` with the hold of `path` at once when no writer holds the path, on this thread;
  // else it waits behind the path's writers and then runs as a block of `runInBackground`, with
  // `failed` told should it throw. A writer that still waits when the services go is dropped
  // unrun with them (`dropPathWriters`).
  static void runWhenPathFree(Services& services, const std::string& path, platform::PathWork work,
                              BlockFailure failed = {});
  // A writer's place in the path's order, taken now; what it finishes with runs in its turn, at
  // once or as a block of `runInBackground`, with `failed` told should it throw. A place whose
  // turn has not come when the services go is dropped with them, its work unrun.
  static platform::PathPlace takePathPlace(Services& services, const std::string& path,
                                           BlockFailure failed = {});
  // Drops the writers that wait through `platform`; none of them is dispatched afterwards.
  static void dropPathWriters(platform::Platform& platform);
};

// What the exception in flight says of itself; called only while one is handled.
std::string textOfExceptionInFlight();

// Case-blind equality of ASCII texts.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace webshell::bridge
