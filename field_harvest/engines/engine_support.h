// What the image-engine and the Tesseract engines share: their operations strings, the field
// listing of their log, the locked page processing and the dumps of its images.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "field_harvest/common/document_records.h"
#include "field_harvest/interfaces/image.h"
#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::field_harvest::ocr_engine {

using jnx::qpxwrapper::native::QpxImage;

// The whole file, read as UTF-8; empty when it cannot be read.
std::wstring readTextFile(const std::wstring& path);

// `value` when it is set, else the content of `file` when that is named, else empty.
std::wstring operationsString(const std::wstring& value, const std::wstring& file);

// Four lines per field: "        Name: ", "        Value: ", "        Rect: " and "        Conf: ".
std::vector<std::wstring> fieldListing(const std::vector<OcrField>& fields);

// The caller's pixels as an engine image, without copying them.
QpxImage borrowedImage(const image::IImage& image);

// Runs the engine's page processing under engineMutex and returns its report. Throws
// std::runtime_error with the main library's text for a failure.
std::string processPageLocked(QpxImage& source, const std::wstring& operations, QpxImage& result);

// Encodes the image as `fileType` and writes it to the dump file `fileName`.
void dumpImage(const QpxImage& image, const std::string& fileType, int capacityBytes,
               std::wstring_view fileName);

}  // namespace tavex::field_harvest::ocr_engine
