// The capture kit's enumeration values that the plugin names; each runs from 0 in the order of
// the plugin's value maps.
#pragma once

namespace webshell::kit {

enum MimeType : int { MIMETYPE_UNKNOWN, MIMETYPE_JPEG, MIMETYPE_PNG, MIMETYPE_TIFF, MIMETYPE_LAST };
enum ImageRepresentation : int {
  IMAGE_REP_NONE,
  IMAGE_REP_BITMAP,
  IMAGE_REP_FILE,
  IMAGE_REP_BOTH,
  IMAGE_REP_LAST
};
enum FileRepresentation : int { FILE_REP_UNKNOWN, FILE_STORED, FILE_BUFFERED, FILE_REP_LAST };
// The rotations of a profile and of a processor configuration share their order.
enum Rotation : int { ROTATE_NONE, ROTATE_90, ROTATE_180, ROTATE_270, ROTATE_AUTO };
enum ProfileCropping : int { CROP_NONE, CROP_AUTO, CROP_TETRAGON, CROP_QUICKANALYSIS, CROP_LAST };
enum TargetFrameCrop : int { TARGET_FRAME_CROP_OFF, TARGET_FRAME_CROP_ON };
enum DeskewType : int { DESKEW_NONE, DESKEW_BY_DOCUMENT_EDGES, DESKEW_BY_DOCUMENT_CONTENT };

// Bits per pixel of an output picture.
constexpr int kBitonalDepth = 1;
constexpr int kGrayscaleDepth = 8;
constexpr int kColorDepth = 24;

}  // namespace webshell::kit
