// The status that engine routines return, and the macro that carries a failure out.
#pragma once

#include "engine/core/eqpx_types.h"

namespace eqpx {

// Failures are negative. A failed allocation is no status: it throws std::bad_alloc.
enum class [[nodiscard]] Status : int{
    kOk = EQPX_IP_SUCCESS,
    kMemoryAlloc = EQPX_IP_MEMORY_ALLOC_ERROR,
    kFileOpen = VEQPX_IP_FILE_OPEN_ERROR,
    kBadDpi = VEQPX_IP_BAD_DPI_ERROR,
    kBadWidthHeight = VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR,
    kBadLineWidth = VEQPX_IP_BAD_LINEWIDTH_ERROR,
    kBadChannel = VEQPX_IP_BAD_CHANNEL_ERROR,
    kMetadataOverflow = VEQPX_METADATA_OVERFLOW,
    kFileRead = VEQPX_IP_FILE_READ_ERROR,
    kImageParam = VEQPX_IP_IMAGE_PARAM_ERROR,
    kImageProcessing = VEQPX_IP_IMAGE_PROCESSING_ERROR,
    kImageWrite = VEQPX_IP_IMAGE_WRITE_ERROR,
    kUnknownFileType = VEQPX_UNKNOWN_FILETYPE,
    kImageDoesNotExist = VEQPX_IMAGE_DOES_NOT_EXIST,
    kBadFileInternals = VEQPX_BAD_FILE_FORMAT_INTERNALS,
    kBadFileToAppendTo = VEQPX_BAD_FILE_TO_APPEND_TO,
    kCannotAppend = VEQPX_CANNOT_APPEND_TO_FILETYPE,
    kBadPdf = VEQPX_BAD_PDF,
    kEncryptedAppend = VEQPX_ENCRYPTED_APPEND_ERROR,
    kPdfTooLarge = VEQPX_PDF_TOO_LARGE_TO_APPEND,
    kBadSpeedAccuracy = VEQPX_BAD_SPEED_ACCURACY_ERROR,
    kReadingNetwork = VEQPX_READING_USER_NETWORK_ERROR,
    kFileMetadata = VEQPX_FILE_METADATA_ERROR,
    kBadHandle = VEQPX_BAD_HANDLE,
    kBadExternalPage = VEQPX_IP_BAD_EXTERNAL_PAGE,
    kMmxProcessing = VEQPX_IP_MMX_PROCESSING_ERROR,
    kBadHistogram = VEQPX_BAD_HISTOGRAM,
    kBadPointer = VEQPX_BAD_POINTER,
    kBadPaperSize = VEQPX_BAD_PAPER_SIZE,
    kBarcodeDriver = VEQPX_BARCODE_DRIVER_FAIL,
    kNoIntersection = VEQPX_NO_INTERSECTION,
    kPreCropAlloc = VEQPX_PRE_CROP_ALLOC_ERROR,
    kNotInitialized = VEQPX_NOT_INITIALIZED,
    kLockCreation = VEQPX_LOCK_CREATION_ERROR,
    kFileBusy = VEQPX_FILE_IO_ACCESS_BUSY,
    kProcessBusy = VEQPX_PROCESS_PAGE_BUSY,
    kUserAbort = VEQPX_USER_ABORT,
    kMetadataFormat = VEQPX_METADATA_FORMAT_ERROR,
    kOperationsString = VEQPX_OPERATIONS_STRING_ERROR,
    kPageRejected = VEQPX_ABORT_IF_PAGE_REJECT,
    kIniFormat = VEQPX_INI_FORMAT_ERROR,
    kXmlFormat = VEQPX_XML_FORMAT_ERROR,
    kJsonFormat = VEQPX_JSON_FORMAT_ERROR,
    kDocDescription = VEQPX_DOC_DESCRIPTION_ERROR,
    kExtractedFields = VEQPX_EXTRACTED_FIELDS_ERROR,
    kMemorySystem = VEQPX_MEMORY_SYSTEM_ERROR,

    // Never seen by a host.
    kNotFound = 2,      // A normal outcome of a look-up.
    kBadSetting = -24,  // The pipeline reports it as kImageParam.
    kBadFieldTemplate = -1016,
};

constexpr int code_of(Status status) { return static_cast<int>(status); }
constexpr bool failed(Status status) { return code_of(status) < 0; }

// Every failure on its way out passes through here: the one place for a breakpoint.
Status return_error(Status status);

}  // namespace eqpx

#define EQPX_TRY(expression)                                                    \
  do {                                                                          \
    if (const ::eqpx::Status status_ = (expression); ::eqpx::failed(status_)) { \
      return ::eqpx::return_error(status_);                                     \
    }                                                                           \
  } while (false)
