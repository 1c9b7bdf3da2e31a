// One run of the image engine: dumps, page processing under the lock, the interchange XML and the
// document made from it.
#include <stdexcept>

#include "field_harvest/common/log_settings.h"
#include "field_harvest/common/omra_document.h"
#include "field_harvest/engines/engine_support.h"
#include "field_harvest/engines/eqpx_engine.h"
#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "vel/document/document.h"
#include "vel/document/storage/serializer.h"

namespace tavex::field_harvest::ocr_engine::eqpx {
namespace {

using jnx::qpxwrapper::native::Qpx;
using jnx::utilities::Io;

// The starting size of the PNG dump; a larger page is encoded again at its length.
constexpr int kDumpBufferBytes = 1048576;

// File names of one phase's dumps; they are fixed, so runs of the same phase use the same names.
struct DumpNames {
  const wchar_t* operations;
  const wchar_t* image;
  const wchar_t* report;
};
constexpr DumpNames kPhase1Dumps = {L"eqpx_ops_phase1.txt", L"eqpx_image_phase1.png",
                                    L"eqpx_results_phase1.txt"};
constexpr DumpNames kPhase2Dumps = {L"eqpx_ops_phase2.txt", L"eqpx_image_phase2.png",
                                    L"eqpx_results_phase2.txt"};

OcrRectangle ocrRectangle(const vel::document::Rectangle& rectangle) {
  return {rectangle.left, rectangle.top, rectangle.right, rectangle.bottom};
}

// Goes page by page, adding a page before its elements and fields, and filters the full lists by
// page index each time. An item whose index is not a page of the source is left out.
std::unique_ptr<document::IDocument> documentOf(const vel::document::Document& source) {
  auto result = std::make_unique<document::OmraDocument>();
  const int pageCount = static_cast<int>(source.getPages().size());
  for (int page = 0; page < pageCount; ++page) {
    const vel::document::Page& size = source.getPages()[page];
    result->addPage({size.getWidth(), size.getHeight()});
    for (const vel::document::Element& element : source.getElements()) {
      if (element.getPageIndex() != page) continue;
      // Elements get the fixed confidence 1.0, while fields keep the one they came with.
      result->addElement({element.getToken(), 1.0f, ocrRectangle(element.getRectangle())}, page);
    }
    for (const vel::document::Field& field : source.getFields()) {
      if (field.getPageIndex() != page) continue;
      result->addField({field.getLabel(), field.getValue(), ocrRectangle(field.getRectangle()),
                        field.getConfidence()},
                       page);
    }
  }
  return result;
}

}  // namespace

// The steps depend on each other: page processing fills `result` and the report, createZepl turns
// both into XML, and the XML is read into the document. A non-zero status from either engine step
// ends the run with an exception.
std::unique_ptr<document::IDocument> InternalEqpxEngine::process(const image::IImage& image,
                                                                 const std::wstring& operations,
                                                                 int phase) {
  const DumpNames& dumps = phase == 1 ? kPhase1Dumps : kPhase2Dumps;
  // Written before the run, so that the operations are dumped even when processing throws.
  if (dumpsWanted(eqpxDumpEnabled)) {
    const std::string bytes = Io::toUTF8(operations);
    writeDump(dumps.operations, bytes.data(), bytes.size());
  }
  // Shares the caller's pixels, which only have to last for this call because the document is
  // built from the XML.
  QpxImage source = borrowedImage(image);
  QpxImage result;
  const std::string report = processPageLocked(source, operations, result);
  // Placed ahead of the XML step, so a failure there does not cost these dumps.
  if (dumpsWanted(eqpxDumpEnabled)) {
    dumpImage(result, "png", kDumpBufferBytes, dumps.image);
    writeDump(dumps.report, report.data(), report.size());
  }
  std::string xml;
  const int status = Qpx::createZepl(result, report, std::string(), xml);
  if (status != 0) throw std::runtime_error(Qpx::error(status));
  return documentOf(vel::document::Serializer::deserialize(xml.data()));
}

}  // namespace tavex::field_harvest::ocr_engine::eqpx
