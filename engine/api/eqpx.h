// The image engine's public interface, for C and C++.
//
// A host calls EQPX_Init, empties each image record with EQPX_InitImage, fills one by creating or
// reading an image, processes it, takes the results out, releases every record that holds pixels,
// and ends with EQPX_Shutdown.
//
// Unless its comment says otherwise, a call
//  - returns 0 or a negative status of EQPX_STATUSES, and throws nothing;
//  - returns VEQPX_NOT_INITIALIZED before EQPX_Init, EQPX_IP_MEMORY_ALLOC_ERROR when memory runs
//    out and VEQPX_BAD_POINTER for a required pointer that is null;
//  - returns VEQPX_IP_IMAGE_PARAM_ERROR for an input image without pixels, before it reads any
//    other field of that record;
//  - only reads an image that is passed by value, and keeps none of its arguments;
//  - overwrites an output image without freeing it. The host releases the new pixels;
//  - runs on the caller's thread and takes no lock.
#pragma once

#include <stdint.h>

#include "engine/core/eqpx_band_types.h"
#include "engine/core/eqpx_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Start and stop -----------------------------------------------------------------------------

// Installs the optional memory pool and loads the recognition networks. Success is any value that
// is not negative.
EQPX_EXPORT int EQPX_Init(eqpx_init_type init);

// Frees the networks. A pool stays installed.
EQPX_EXPORT int EQPX_Shutdown(void);

// Copies the version text, cut to `length` - 1 characters; nothing into null. Needs no EQPX_Init.
EQPX_EXPORT void EQPX_GetVersion(char* buffer, int length);

// ---- Image records ------------------------------------------------------------------------------

// Empties a record without freeing anything; null is left alone. Needs no EQPX_Init.
EQPX_EXPORT void EQPX_InitImage(eqpx_image_type* image);

// Allocates an image of 1, 8 or 24 bits and 1, 3 or 4 channels; `zero_fill` clears its pixels.
// VEQPX_IP_IMAGE_PARAM_ERROR for a bad depth or size, VEQPX_IP_BAD_CHANNEL_ERROR for bad channels.
EQPX_EXPORT int EQPX_CreateImage(eqpx_image_type* image, int bits, int channels, int width,
                                 int height, int x_dpi, int y_dpi, int zero_fill);

// Frees the pixels and empties the record; null or an empty record is left alone. Needs no
// EQPX_Init.
EQPX_EXPORT void EQPX_ReleaseImage(eqpx_image_type* image);

// ---- Image files --------------------------------------------------------------------------------
//
// One of these six calls runs at a time: a second one fails at once with VEQPX_FILE_IO_ACCESS_BUSY.
// They may run beside a processing call.
//
// `metadata` is EXIF as text, one "Label: value\n" per item. JPEG and TIFF carry it; null or empty
// writes none, and a malformed text gives VEQPX_FILE_METADATA_ERROR. `quality` (1 to 100) applies
// to JPEG files and to gray and colour TIFF pages, which are JPEG-compressed.

enum {
  EQPX_FILE_BMP = 1,
  EQPX_FILE_JPEG = 2,
  EQPX_FILE_TIFF = 3,
  EQPX_FILE_PNM = 4,
  EQPX_FILE_PNG = 5
};

// VEQPX_UNKNOWN_FILETYPE for another type; VEQPX_IP_FILE_OPEN_ERROR or VEQPX_IP_IMAGE_WRITE_ERROR
// when the file cannot be written. With either of these two, and only then, `errno` holds the
// system's reason, as the call that failed set it ("No space left on device", "File too large"
// under a size limit, "No such file or directory" for a missing folder), or ENOMEM for an encoder
// that ran out of memory; a failure that has none, an image that the format cannot hold (a JPEG
// wider than 65,500 pixels), sets EFBIG. A size limit gives "File too large" only to a host that
// ignores SIGXFSZ: otherwise the signal ends the process, at the first byte past the limit, or,
// for a file written in place, before the first byte of it is written. A limit that another
// thread lowers during a write in place stops it with EFBIG on the writing thread, which holds
// SIGXFSZ back across that write: the old bytes are put back first, and the signal then takes
// its course (ends the process, runs the host's handler, or is ignored).
//
// The file is written beside the path under another name and takes the path's place once it is
// whole and on the disk; the folder is flushed after, and a folder that cannot be flushed fails no
// write. A write that fails thus leaves the file that was there as it was, or no file where there
// was none; one that succeeds replaces it whole, also across a crash of the system. Until then the
// new file has no name where the file system allows that, and a process killed before it is whole
// leaves nothing behind; elsewhere its name never gives more access than the old file does. Before
// its first byte it takes the old file's owner, extended attributes (access lists among them) and
// mode; a new file gets the mode of any new file of the process. A write through a link reaches
// the file that the link names, but for the kernel's links to what a process holds open, which
// stand for the open file whatever their text names. One into the calling thread's own table
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, and /proc/self/task/<tid>/fd/N
// of any thread that shares that table, on any mount of /proc) is known by what the kernel shows
// there of a descriptor that the write opens for the purpose, also in a PID namespace whose
// numbers /proc does not show and where kcmp is refused (as the default filters of container
// runtimes refuse it), and is written through that descriptor, whatever it is open on, which
// the write leaves open and as it was (one that does not block is waited for all the same): a
// regular file, also a deleted one, at the descriptor's offset, or at its end where it was opened
// to append, as the host's own writes would be, with nothing past the picture cut, the offset
// after the picture and the file's name left alone; a pipe, a socket or a device as it takes the
// bytes. One of another process's (/proc/<pid>/fd/N) is that process's descriptor, never this
// process's own of the same number: it is opened anew through the link, as the system opens it,
// and a regular file is written in place from its start, cut to the new length; a socket, which
// cannot be opened so, fails with ENXIO. A name that leads into the table of another thread of
// this process, one that the calling thread does not share (the first thread's, /dev/stdout among
// them, for a thread that unshared its descriptors and names its own with /proc/thread-self/fd/N),
// names a descriptor that the calling thread cannot write through. Where the kernel tells (kcmp)
// that the calling thread holds the same open file at that number, as a copy of the table holds
// it, that is written through; otherwise a regular file is opened anew as another process's only
// where that loses nothing: the file is empty, and its descriptor was opened only for writing, not
// to append, and stands at offset 0. Otherwise nothing is written and the write fails with
// ENOTSUP, so that nothing is lost that a write through that descriptor would keep, before its
// offset or past the picture. So too where the process cannot tell whose descriptor a name leads
// to.
//
// The system has no call that links a file over a name that stands, so the new file is linked
// under a passing name beside the path and then renamed over it. A process killed, or a system
// that crashes, between the two, or at any step of the write where the file system makes no file
// without a name, leaves that file beside the path: a hidden name of a point, 16 lowercase
// hexadecimal digits and ".part" (such as ".3f09a1c2d4b5e6f7.part"), whole or part written, with
// the owner, attributes and mode that the new file takes. No write of the engine's names anything
// else so: a host may remove such files once no write into the folder is under way.
//
// What cannot be replaced so is written in place: a path that is no regular file (a device, a
// pipe, a socket), a file with further hard links, one whose owner or extended attributes the
// process cannot give a new file, one reached through a descriptor as above, and one in a folder
// where the process cannot make a file. A regular file so written keeps its old bytes until the
// whole new content is encoded, is known to fit the size limit where it goes (a content that would
// pass the limit is refused before any byte of it is written), the old bytes that it overwrites
// are read and room for it is reserved; a write that stops after that puts those bytes back,
// through the descriptor that it wrote through, and cuts the file to its old length, and leaves a
// descriptor's offset where it was. A descriptor of the host's that was opened only for writing
// has its old bytes read through a description of their own, which the calling thread opens
// through its own name for it (/proc/thread-self/fd/N); where none can be opened so (no /proc),
// nothing is written and the write fails with ENOTSUP. A file opened by its name that is longer
// than the new content is cut to its length; no other is cut. The new bytes
// are flushed to the disk (fdatasync) before the write succeeds; a flush that fails is a write that
// stops. An encoder's refusal, a lack of memory, a size limit, a full disk or an error of the
// device during the write thus leaves it as it was. What can still leave such a file part written
// is a put-back that fails in its turn (an error of the device, a size limit lowered again
// meanwhile, a file system whose overwrites need room of their own, as one that copies on write
// does), a process killed during the write, and a file that the process may write but not read,
// whose old bytes cannot be read: an error of the device, or a full disk where no room can be
// reserved, stops its write part way. A crash of the system during a write in place, or during a
// put-back, may leave the old bytes, the new ones, or a mix of the two, at either length; after a
// success the new bytes stand. Pipes and devices take the bytes as they are encoded. A file that
// the process may not write is refused.
//
// Some waits have no end: a write into a pipe, a FIFO or a socket whose reader never reads waits
// for as long, and one to a FIFO that no process opens to read waits in its open until one does.
// While a write or an append waits, the process's other file calls answer
// VEQPX_FILE_IO_ACCESS_BUSY.
//
// A call of the write to a regular file, in place or of the new file, that a signal interrupts
// before it moved a byte is made again until it has been interrupted 16 times in a row; then the
// write fails with EINTR, and leaves the old file, or its old bytes, as they were. The open and
// the writes of a pipe or a device, which wait for its other end, are made again through any
// number of signals: a signal that interrupts them never ends a write to a pipe or a device.
EQPX_EXPORT int EQPX_WriteImageToFile(const char* path, int type, int quality, const char* metadata,
                                      eqpx_image_type image);

// Adds a page to a TIFF file, creating it if need be. Any other type is VEQPX_UNKNOWN_FILETYPE.
//
// The page is added at the end of the file where it stands, which a link leads to as for a write
// (one of the kernel's links to an open file is opened anew, and the page goes at the file's end
// whatever a descriptor's offset), and the earlier pages are not rewritten: of their bytes only the
// link to the new page changes, and only once the new page is on the disk; the link is flushed in
// its turn. An append that fails puts that link back and cuts the file to its old size, or removes
// the file that it made, so that the old pages stay as they were under every name of the file. A
// process killed, or a system that crashes, during an append may leave bytes past the old end; the
// old pages stay readable. So may an append that fails and whose put-back or cut fails in its turn
// (an error of the device); it answers the failure that it met first. Its calls that a signal
// interrupts are made again as a write's are; it waits for another append to the file through any
// number of signals. VEQPX_IP_IMAGE_WRITE_ERROR, with nothing read or written, for a path that is
// no regular file (a pipe, a socket, a device, a folder), for a file that the process may not both
// read and write, and for a file on which this process itself holds a lock: a process's lock
// (fcntl, F_SETLK), or a lock of an open file description (F_OFD_*) that one of the calling
// thread's descriptors holds (or the first thread's, for a thread with a table of its own). Such
// a lock refuses the append whether it was taken before the call or by another thread while the
// append waits for another process's lock: while a thread of the append's waits in the kernel's
// queue, the calling thread looks for this process's locks on the file after pauses of at most
// 50 ms, through a few hundred descriptors each time, and so finds one taken during the wait
// within a few looks (half a second as measured beside 10,000 descriptors open on the file, once
// no other process's lock stands before it). A wait given up so stays in the kernel's queue, on
// that thread, until this process's lock goes, and lets the file go as soon as it gets it. A lock
// that the process holds on another file is no reason to refuse. A FIFO is refused at once, also
// when no process reads it. `errno` after VEQPX_IP_IMAGE_WRITE_ERROR as for a write: EISDIR for a
// folder, EINVAL for another path that is no regular file and for a file that is no TIFF that a
// page can be added to, EDEADLK for a file that this process holds locked.
//
// Appends to one file exclude each other, also across processes: each holds an open file
// description lock (F_OFD_SETLK) on the whole file for its length, and waits in the kernel's queue
// while another process holds a lock on it, with no end while that process never lets it go. It
// thus gets the file as soon as any waiter there would; but the kernel hands a lock that is let go
// to no waiter in particular, so that one asked for later may be granted first, and beside a
// process that takes the lock back to back an append, like any waiter, may wait for many seconds.
// As measured beside one with 20 ms holds, appends waited a median of 7 s and at most 29 s, plain
// waiters in the kernel's queue a median of 8 s and at most 49 s; among four processes of 500
// appends each, where a process that lets the file go may take it again at once, appends waited a
// median of 3 to 6 ms and at most 0.3 to 1.2 s, as many plain waiters that held the file as long as
// an append a median of 3 to 5 ms and at most 0.8 to 1.6 s. The wait keeps about 1 % of a core
// busy, also beside 10,000 descriptors open on the file. While it waits, the process's other file
// calls answer VEQPX_FILE_IO_ACCESS_BUSY.
EQPX_EXPORT int EQPX_AppendImageToFile(const char* path, int type, int quality,
                                       const char* metadata, eqpx_image_type image);

// `*size` is the buffer's capacity on entry and the encoded length on return, also when the result
// is VEQPX_IP_IMAGE_WRITE_ERROR because it does not fit. A null buffer thus asks for the length.
// JPEG needs one byte more than its length.
EQPX_EXPORT int EQPX_WriteImageToBuffer(unsigned char* buffer, int* size, int type, int quality,
                                        const char* metadata, eqpx_image_type image);

// Reads page `page_index` (from 0) of a file of any of the five types, turned upright if its EXIF
// asks for that, at 25 dpi or more. Colour comes with 3 channels if `image->channels` is 3 on
// entry, else with 4. `metadata` receives the whole lines that fit; it and `page_count` may be
// null.
//
// A failure leaves the record empty, and its status tells why:
//  - VEQPX_IP_FILE_READ_ERROR: the file cannot be opened, or a JPEG, TIFF or BMP breaks off among
//    its pixels (a BMP also when it is shorter than the rows it claims);
//  - VEQPX_IP_FILE_OPEN_ERROR: a PNG breaks off or is damaged among its pixels;
//  - VEQPX_BAD_FILE_FORMAT_INTERNALS: a PNM breaks off among its pixels;
//  - VEQPX_UNKNOWN_FILETYPE: the bytes begin as none of the five types do (BigTIFF among them), or
//    as a PNM in plain text (P1 to P3);
//  - VEQPX_IP_BAD_LINEWIDTH_ERROR: the page does not exist, or the file is refused before its
//    pixels: a header that is cut short, damaged or claims far more pixels than the file could
//    hold, or a kind that is not read (a compressed BMP or one of 16 or 32 bits, a 16-bit gray
//    TIFF).
EQPX_EXPORT int EQPX_ReadImageFromFile(const char* path, eqpx_image_type* image, char* metadata,
                                       int metadata_capacity, int page_index, int* page_count);

// The same from `length` encoded bytes.
EQPX_EXPORT int EQPX_ReadImageFromBuffer(const char* data, int length, eqpx_image_type* image,
                                         char* metadata, int metadata_capacity, int page_index,
                                         int* page_count);

// The pages of a TIFF file; 1 for the other types.
EQPX_EXPORT int EQPX_GetNumImages(const char* path, int* count);

// Appends the camera's make, model and focal length to an operations string, which must have room
// for 200 more characters. VEQPX_METADATA_FORMAT_ERROR if either text is null.
EQPX_EXPORT int EQPX_LoadRelevantMetadata(const char* metadata, char* operations);

// ---- Page processing ----------------------------------------------------------------------------

// Runs the steps that `operations` names, such as
// "_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage_", on one or both sides of a page.
//
// The report, JSON unless `operations` names another format, is appended to the C string in
// `report`. Every image may be null: the operations string can load the inputs from files and save
// the outputs to files. `index_output` receives the binarisation's pixel classes in colour, and
// `reserved` is only emptied. `progress` may be null. The call stops with VEQPX_USER_ABORT soon
// after `*abort_flag`, which another thread may set, becomes nonzero. Outputs that were filled
// before a failure are the host's to release.
//
// One processing call runs at a time: a second one fails at once with VEQPX_PROCESS_PAGE_BUSY.
// Other statuses: VEQPX_OPERATIONS_STRING_ERROR for a malformed token, VEQPX_IP_FILE_OPEN_ERROR
// without a front image (a record without pixels is none, and an empty back is no back),
// VEQPX_METADATA_OVERFLOW if the report does not fit.
EQPX_EXPORT int ProcessPage(const char* operations, char* report, int report_capacity,
                            eqpx_image_type* front_input, eqpx_image_type* front_output,
                            eqpx_image_type* index_output, eqpx_image_type* back_input,
                            eqpx_image_type* back_output, eqpx_image_type* reserved,
                            eqpx_progress_callback progress, void* progress_data, int* abort_flag);

// 1 if `text`, underscores included, is a token of the operations string, such as
// "_DoCropCorrection_"; else 0, also for null. Needs no EQPX_Init.
EQPX_EXPORT int EQPX_IsOperationsToken(const char* text);

// ProcessPage without an abort flag.
EQPX_EXPORT int EQPX_ProcessPage(const char* operations, char* report, int report_capacity,
                                 eqpx_image_type* front_input, eqpx_image_type* front_output,
                                 eqpx_image_type* index_output, eqpx_image_type* back_input,
                                 eqpx_image_type* back_output, eqpx_image_type* reserved,
                                 eqpx_progress_callback progress, void* progress_data);

// ProcessPage, or ProcessOneWithTextBasedPreCropEx on the front, without a path, if `operations`
// holds "_DoTextBasedPreCrop_": then without `front_input` it gives VEQPX_IP_FILE_READ_ERROR.
EQPX_EXPORT int EQPX_ProcessPageEx(const char* operations, char* report, int report_capacity,
                                   eqpx_image_type* front_input, eqpx_image_type* front_output,
                                   eqpx_image_type* index_output, eqpx_image_type* back_input,
                                   eqpx_image_type* back_output, eqpx_image_type* reserved,
                                   eqpx_progress_callback progress, void* progress_data,
                                   int* abort_flag);

typedef struct eqpx_preview_params_type {
  int min_dpi;
  int max_dpi;
  int reserved;
  int check_dpi;  // 1: VEQPX_IP_BAD_DPI_ERROR if both resolutions lie outside the limits.
} eqpx_preview_params_type;

// Finds the page in a camera frame, first reducing it if `reduction` is 2, 3 or 4. The corners are
// pixels of the frame. `preview`, if not null, receives the frame with the page drawn on it. Needs
// no EQPX_Init.
//
// The limits of `params` and page detection apply to the reduced frame, whose resolutions are the
// frame's divided by the factor and truncated: VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR if its width or
// height is below 24 pixels, and VEQPX_IP_BAD_DPI_ERROR, also with `check_dpi` off, if either
// resolution is below 1 dpi, which page detection refuses. A frame that cannot be reduced by the
// factor gives the reduction's VEQPX_IP_IMAGE_PARAM_ERROR before its size is checked: one narrower
// or lower than the factor (1 x 1, 64 x 1 or 1 x 64 with a factor of 2 to 4), and a 1-bit one.
//
// Each of its stages prints its timer's line on standard output as it ends, in the form of
// EQPX_PrintTimer's lines, labelled with the engine's slot: 401 reducing the frame, 402 finding the
// page and, only with `preview`, 403 drawing it. A stage that fails prints nothing and ends the
// call, so that a frame that page detection refuses prints the line of 401 alone. Each call times
// its stages on timers of its own, so that each line tells of the one run of the call that prints
// it, also with previews on several threads at once. The times are the whole process's processor
// time, to which the work of other threads adds meanwhile.
EQPX_EXPORT int EQPX_FastCameraPreview(eqpx_preview_params_type params, int reduction,
                                       eqpx_image_type* preview, tetragon_type* corners,
                                       eqpx_image_type frame);

enum { EQPX_CORNERS_TOKEN_SIZE = 256 };

typedef struct eqpx_scaled_page_params_type {
  int32_t border_unit;  // Pixels; 0 for 35.
  int32_t reduction;    // 0 to choose it from the image's size.
} eqpx_scaled_page_params_type;

typedef struct eqpx_page_aspect_type {
  double ratio;  // The shorter side over the longer one; 0 if unknown.
  double reserved;
} eqpx_page_aspect_type;

// Finds the page in a reduced copy with several settings and writes the best corners to `token`
// (EQPX_CORNERS_TOKEN_SIZE bytes) as "_ExternalCornersFront_...". It makes processing calls itself.
EQPX_EXPORT int EQPX_DetectScaledPage(eqpx_scaled_page_params_type params, char* token,
                                      eqpx_page_aspect_type aspect, eqpx_image_type image);

// ---- Reading a report back ----------------------------------------------------------------------
//
// The four copy calls look for values after the first `marker` in `report` and append `prefix` and
// the values, separated by commas, to the C string in `out`: the form that the tokens
// "_ExternalCornersFront_" and "_ExternalTetragonSidesFront_" read. `out` needs room for the prefix
// and 87 characters (corners) or 271 (sides), more if a number outgrows its field.
//
// Without the marker nothing is appended and the result is 0. A missing value gives
// VEQPX_IP_BAD_EXTERNAL_PAGE. The plain calls read text reports; the Ex calls read JSON if `format`
// is "Metadata_EQPX_SDK_2.0_JSON_Format".

EQPX_EXPORT int EQPX_CopyFoundCornersData(const char* report, const char* marker,
                                          const char* prefix, char* out);
EQPX_EXPORT int EQPX_CopyFoundCornersDataEx(const char* format, const char* report,
                                            const char* marker, const char* prefix, char* out);
EQPX_EXPORT int EQPX_CopyFoundTetragonSidesData(const char* report, const char* marker,
                                                const char* prefix, char* out);
EQPX_EXPORT int EQPX_CopyFoundTetragonSidesDataEx(const char* format, const char* report,
                                                  const char* marker, const char* prefix,
                                                  char* out);

// Writes the front's text lines of a JSON report as document-interchange XML: an element for each
// word and a field for each labelled line. The switches, when 1, include each kind of print.
//
// With a `buffer`, which holds an empty string, `*size` is its capacity on entry and the length
// written on return; VEQPX_METADATA_OVERFLOW if it is too small. Otherwise the XML goes to `path`
// or, without one and if `image` holds pixels, to `image_name` with the extension ".zepl". Of
// `image` only its size and whether it holds pixels count: a record without pixels is not refused,
// and then nothing goes beside it and the result is 0. VEQPX_METADATA_FORMAT_ERROR for malformed
// text lines. `image_name` is required also with a buffer or a path, as `report` is: the page names
// its image by the part of it after its last backslash.
EQPX_EXPORT int EQPX_CreateZEPL(char* buffer, int* size, const char* path, const char* image_name,
                                const char* report, void* reserved, eqpx_image_type image,
                                int machine_print, int hand_print);

// ---- Cheques, machine-readable zones and text ---------------------------------------------------

// Finds and reads a cheque's code line. `info` carries the requests in and the results out.
EQPX_EXPORT int EQPX_GetCheckInfo(check_info_type* info, eqpx_image_type image);

// The same for the machine-readable zone of a passport or card.
EQPX_EXPORT int EQPX_GetMRZInfo(mrz_info_type* info, eqpx_image_type image);

// Searches for text fields at many thresholds. It hands back nothing but its status.
EQPX_EXPORT int EQPX_IntelligentFieldDetection(eqpx_image_type image);

// `*valid` becomes 1 if the number has 13, 15 or 16 digits in the usual groups and passes the Luhn
// check, else 0.
EQPX_EXPORT int EQPX_VerifyCreditCardCheckDigit(const char* number, int* valid);

enum {
  EQPX_MATCH_BY_DELETIONS = 0,     // Adds to the counts; sets them if the lengths differ by 5.
  EQPX_MATCH_BY_DIFFERENCE = 1,    // Adds to the counts.
  EQPX_MATCH_BY_EDIT_DISTANCE = 2  // Sets the counts, and compares UTF-8 characters.
};

// Aligns two texts. `edits`, with room for both texts and a terminator, receives a symbol for each
// position: '.' equal, 'S' substituted, 'I' only in `first`, 'D' only in `second`. A count added to
// a counter that it would take past INT_MAX leaves it at INT_MAX.
// VEQPX_IP_IMAGE_PARAM_ERROR for another method.
EQPX_EXPORT int EQPX_MatchStrings(int method, const char* first, const char* second, char* edits,
                                  int* insertions, int* deletions, int* substitutions);

// ---- Pixels and geometry ------------------------------------------------------------------------
//
// An ARGB image has 4 channels in the byte order alpha, red, green, blue.

// VEQPX_IP_IMAGE_PARAM_ERROR unless `argb` has 4 channels.
EQPX_EXPORT int EQPX_convert_ARGB_to_BGR(eqpx_image_type* out, eqpx_image_type argb);

// Also averages blocks of `factor` x `factor` pixels, 1 to 4. The resolution fields do not change.
EQPX_EXPORT int EQPX_convert_and_scale_ARGB_to_BGR(eqpx_image_type* out, unsigned factor,
                                                   eqpx_image_type argb);

// Converts an image of any depth. With `set_alpha` 1 every pixel gets `alpha`; otherwise gray and
// 1-bit pixels repeat their level there, and colour pixels are opaque.
EQPX_EXPORT int EQPX_convert_BGR_to_ARGB(eqpx_image_type* out, int set_alpha, int alpha,
                                         eqpx_image_type image);

enum { EQPX_ALIGN_START = 0, EQPX_ALIGN_CENTER = 1, EQPX_ALIGN_END = 2 };

// Scales by `factor` if it is positive, else to fit the box, and places the result in the box.
// `fill` is the colour of the rest (three bytes for colour, else one), or null for the colour of
// the image's border. Unlike the other calls, this one releases `*out` first. With a `factor` of 0
// or below and a box side below 1 there is nothing to fit into: the result is 0 and `*out` stays
// empty. The factor is taken as a float, so a positive factor below about 1.4e-45 counts as 0.
EQPX_EXPORT int EQPX_ScaleImage(int box_width, int box_height, const unsigned char* fill,
                                unsigned horizontal_alignment, unsigned vertical_alignment,
                                eqpx_image_type* out, double factor, eqpx_image_type image);

// Stretches each channel in place so that its dark and bright levels, with `percent` of the pixels
// beyond each, land on the targets. `regions` holds left, top, right and bottom of each place to
// measure, or is null for the whole image. Nothing changes if a gain reaches `gain_limit`.
// VEQPX_IP_IMAGE_PARAM_ERROR for a count below 1, VEQPX_IP_IMAGE_PROCESSING_ERROR for targets less
// than 128 apart.
EQPX_EXPORT int EQPX_normalize_color_channels(int region_count, const int* regions,
                                              unsigned low_target, unsigned high_target,
                                              int percent, double* min_gain, double gain_limit,
                                              double* max_gain, eqpx_image_type* image);

// Moves the sides of a document of `width` x `height` outward by margins in the same unit.
// VEQPX_IP_IMAGE_PARAM_ERROR if the margins leave nothing of it.
EQPX_EXPORT int EQPX_OffsetCorners(tetragon_type* out, double width, double height, double top,
                                   double bottom, double left, double right, tetragon_type corners);

// ---- Timers -------------------------------------------------------------------------------------
//
// The host has the ids 0 to 99; any other is VEQPX_IP_IMAGE_PARAM_ERROR. A timer adds up the
// processor time of its runs.

EQPX_EXPORT int EQPX_ResetTimer(unsigned id);
EQPX_EXPORT int EQPX_StartTimer(unsigned id);
EQPX_EXPORT int EQPX_StopTimer(unsigned id);
EQPX_EXPORT int EQPX_GetTimer(unsigned id, double* milliseconds);

// Prints the timer's summary line on standard output and, unless `path` is null, appends it to that
// file, which is made if need be; a timer that never ran prints nothing. The result is 0 also when
// the file cannot be opened or written; the file may then lack the line, or hold part of it.
EQPX_EXPORT int EQPX_PrintTimer(unsigned id, const char* path);

// ---- Not supported on this platform: always VEQPX_UNKNOWN_FILETYPE ------------------------------

EQPX_EXPORT int EQPX_ConvertImageStreamToCompressedPdfStream(void);
EQPX_EXPORT int EQPX_ConvertImageStreamToCompressedPdfStreamEx(void);
EQPX_EXPORT int EQPX_CreateXMLZoneDescription(void);

// ---- Named 32-bit settings ----------------------------------------------------------------------
//
// The integer settings of a processing call's store, in the bags 0 to 4. Names are compared without
// regard to case or type suffix, and a read falls back from bag 3 to 1 to 0 and from 4 to 2 to 0. A
// read returns 0, or 2 with `*value` untouched, also for a null store or a bag outside 0 to 4.
// `attribute` is always "Attribute.Value". These calls need no EQPX_Init.

typedef struct lmw_store_type lmw_store_type;

// Gives the store empty maps and returns them; the store owns them until EQPX_release_Lmw. A null
// store gets nothing, and the result is null.
EQPX_EXPORT void* EQPX_initialize_Lmw(lmw_store_type* store);
EQPX_EXPORT void EQPX_release_Lmw(lmw_store_type* store);

// VEQPX_CANNOT_APPEND_TO_FILETYPE for a null store or a bag outside 0 to 4, as a store's setters
// answer.
EQPX_EXPORT int LMW_SetSettingDword(lmw_store_type* store, int bag, const char* name,
                                    const char* attribute, int value);
EQPX_EXPORT int LMW_GetSettingDword(const lmw_store_type* store, int bag, const char* name,
                                    const char* attribute, uint32_t* value);
EQPX_EXPORT int LMW_GetSettingByte(const lmw_store_type* store, int bag, const char* name,
                                   const char* attribute, uint8_t* value);

// Looks for an upper-case name without suffix in the maps that EQPX_initialize_Lmw returned.
EQPX_EXPORT int lookup(const void* maps, int bag, const char* name, uint32_t* value);

// ---- TIFF in memory -----------------------------------------------------------------------------
//
// Each opening call returns a libtiff handle, or null, and hands out the stream behind it in either
// case. Close the handle with TIFFClose, then pass the stream to the matching finish call, which
// frees it. With a null `stream` an opening call opens nothing and returns null; a finish call
// takes a null stream for an empty file. These calls need no EQPX_Init.

struct tiff;

// The stream holds its own copy of the bytes.
EQPX_EXPORT struct tiff* Tvx_Tiff_From_Buffer(const char* data, int length, void** stream);
EQPX_EXPORT void Tvx_Tiff_From_Buffer_Finish(void* stream);

EQPX_EXPORT struct tiff* Tvx_Tiff_To_Buffer(void** stream);

// Flushes and rewinds the stream, and returns it.
EQPX_EXPORT void* Tvx_Tiff_To_Buffer_Flush(void* stream);

// `*length` is the buffer's capacity on entry and the bytes copied on return, 0 for a null buffer;
// `*total` becomes the length of the whole file. Either may be null.
EQPX_EXPORT void Tvx_Tiff_To_Buffer_Finish(void* stream, unsigned char* buffer, int* length,
                                           int* total);

// ---- Text-based pre-crop ------------------------------------------------------------------------

// Clips the image to its printed text before processing it, and processes it again without page
// detection if the page found lies far from the text. Without `front_input` it reads that page of
// the file. `report` is cleared first; the last three arguments are not used.
// VEQPX_IP_FILE_OPEN_ERROR for a bad "_TextBasedPreCrop..._" value and, as for processing, for a
// `front_input` record without pixels; VEQPX_IP_FILE_READ_ERROR without `front_input` when the page
// cannot be read, `path` null or unreadable; VEQPX_PRE_CROP_ALLOC_ERROR when memory runs out.
EQPX_EXPORT int ProcessOneWithTextBasedPreCropEx(eqpx_image_type* front_input,
                                                 eqpx_image_type* front_output, const char* path,
                                                 int page_index, const char* operations,
                                                 char* report, int report_capacity,
                                                 eqpx_progress_callback progress,
                                                 void* progress_data, int* abort_flag);

// The steps of that call follow. They need no EQPX_Init, and `report` is a JSON report. Those that
// return a status give VEQPX_BAD_POINTER for any null pointer (EvaluateCrop also for a null report
// that it would skip); the others do nothing with a null one, and return 0 or null.

enum { MPC_MAX_LINES = 500 };
enum { MPC_CORNER_OUTSIDE = 1, MPC_CORNER_INSIDE = 2 };

typedef struct mpc_point {
  int x;
  int y;
} mpc_point;

typedef struct mpc_corners {
  mpc_point top_left;
  mpc_point top_right;
  mpc_point bottom_left;
  mpc_point bottom_right;
} mpc_corners;

typedef struct mpc_state {
  mpc_corners lines[MPC_MAX_LINES];
  int min_x, max_x, min_y, max_y;  // Of the accepted lines.
  int line_count;
  int left, right, top, bottom;  // The widened extent of the text; later the clip.
  int width, height;             // Of the image.
  mpc_corners found;             // The page that processing reported.
  int clip;                      // 1 when the image is clipped.
  int rotation_angle;            // Degrees of automatic orientation.
  int expansion_percent;
  int rejected;
  int reject_reason;  // An MPC_CORNER_ code.
  int outside_limit;  // Ten-thousandths of the extent.
  int inside_limit;
  char deviation[9];  // The report's largest deviation from 90 degrees, as text.
  mpc_corners rejected_corners;
  int skip_evaluation;
  int text_roi_percent;
  int corner_zone_percent;
  int log_type;
  int use_original_if_rejected;
  int min_clip_size;  // Pixels; 0 for no limit.
} mpc_state;

// Clears the state and sets its defaults for an image of this size.
EQPX_EXPORT int Initialize(mpc_state* state, int width, int height);

// Stores the integer after the last `token`, if there is one. VEQPX_IP_FILE_OPEN_ERROR if it is
// malformed or out of range. An integer is decimal digits, after any blanks, that end the text or
// stand before a tab, line feed, return, blank, "," or "_": a sign is refused, also where the range
// admits it, and a token followed at once by "," or "_" or by the end reads as 0.
EQPX_EXPORT int SetIntPropertyFromOps(const char* operations, const char* token, int* value,
                                      int minimum, int maximum);

// Stores the corners in `line_text` as line `index`, and returns the last number. For an index
// outside the lines it stores nothing and returns 0.
EQPX_EXPORT int StoreLineInfo(mpc_state* state, const char* line_text, int index);

// Both store the report's lines; scanning also filters them and sets the widened extent.
EQPX_EXPORT int ParseTextLines(mpc_state* state, const char* report);
EQPX_EXPORT int ScanTextLines(mpc_state* state, const char* report);

// Read `found`, `deviation` and `rotation_angle` from the report.
EQPX_EXPORT int FixupCorners(mpc_state* state, const char* report);
EQPX_EXPORT int ParseRectangularization(mpc_state* state, const char* report);
EQPX_EXPORT int ParseAutoRotation(mpc_state* state, const char* report);

// Sets `clip` unless the extent is the whole image or too small.
EQPX_EXPORT int EvaluateClip(mpc_state* state);

// Set `rejected` and its reason if a found corner lies too far outside or inside the extent.
EQPX_EXPORT int EvaluateCrop(mpc_state* state, const char* report);
EQPX_EXPORT int EvaluateCropCornerCheckOutside(mpc_state* state);
EQPX_EXPORT int EvaluateCropCornerCheckInside(mpc_state* state);

// Copies `found` to `rejected_corners`.
EQPX_EXPORT void SaveRejectedCropInfo(mpc_state* state);

// Replaces `*text`, which is null or an earlier result, by `operations` with the clip's offset
// tokens and "_DoNoPageDetection_" as the switches ask. The text lives in the engine's memory.
EQPX_EXPORT int AddMetaAdjustToOps(char** text, const char* operations, int add_offsets,
                                   int no_detection, const mpc_state* state);

// Moves a point away from the centre by the state's expansion.
EQPX_EXPORT void ExtendPointFromCenter(const mpc_state* state, int x, int y, int center_x,
                                       int center_y, int* x_out, int* y_out);

// Turns the extent a quarter clockwise.
EQPX_EXPORT void rotate_cw_90(mpc_state* state);

// 1 or 0; the edges count as inside.
EQPX_EXPORT int IsPointWithinRect(int x, int y, int left, int top, int right, int bottom);

// The integer seven characters after the start of the first `name` in `text`.
EQPX_EXPORT int fixVal(const char* text, const char* name);

// 1 if the text holds only blanks and digits up to its end or a separator, else 0 (also for null).
EQPX_EXPORT int good_integer_string(const char* text);

// The last occurrence of `pattern`, or null.
EQPX_EXPORT const char* strstr_last(const char* text, const char* pattern);

// Copies `path` up to its last backslash to `folder`, and returns the length.
EQPX_EXPORT int ParentFolder(const char* path, char* folder, int size);

// Returns `code`.
EQPX_EXPORT int set_error(int code);

#ifdef __cplusplus
}
#endif
