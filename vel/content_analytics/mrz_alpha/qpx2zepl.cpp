/*
 * Turns a page image into a Document in three steps: the engine processes the page, its report is
 * rendered as XML, and the serializer parses that. The public overloads of process end in
 * describe, which returns the first negative status. The overloads for images drop that status,
 * while the one for files throws it as an exception.
 */
#include "vel/content_analytics/mrz_alpha/qpx2zepl.h"

#include <fstream>

#include "jnx/qpxwrapper/qpx.h"
#include "vel/document/storage/serializer.h"
#include "vel/mrz/file_names.h"

namespace tavex::vel::content_analytics::mrz_alpha {

using document::Document;
using document::Serializer;
using jnx::qpxwrapper::native::Qpx;

Qpx2zepl& Qpx2zepl::operator=(const Qpx2zepl& other) {
  // A std::mutex cannot be assigned, so members are copied by hand; a new one must be added here
  // and in the copy constructor.
  settings_ = other.settings_;
  return *this;
}

int Qpx2zepl::initialize(const std::string&) { return Qpx::initialize(); }

void Qpx2zepl::process(QpxImage& source, QpxImage& result, Document& document) {
  describe(source, result, "", document);
}

void Qpx2zepl::processWithLock(QpxImage& source, QpxImage& result, Document& document) {
  // For snippets describe changes settings_, so calls on one object must not overlap. The plain
  // overloads do not take this lock.
  const std::scoped_lock lock(mutex_);
  process(source, result, document);
}

void Qpx2zepl::process(QpxImage& source, const std::string& imageName, Document& document) {
  QpxImage result;
  describe(source, result, imageName, document);
}

void Qpx2zepl::process(const std::string& directory, const std::string& fileName,
                       const std::string& extension) {
  const std::string folder = directory.empty() ? "" : directory + '/';
  const std::string stem = folder + mrz::getBaseFilename(fileName);
  QpxImage source, result;
  Document document;
  int status = source.fromFile(folder + fileName);
  if (status >= 0) status = describe(source, result, stem + extension, document);
  if (status < 0) throw std::runtime_error(folder + fileName + ": " + Qpx::error(status));

  std::ofstream file(stem + ".zepl", std::ios::binary);
  Serializer::serialize(document, false, file);
  // Closing flushes what is still buffered, so a failed write may show in the stream only after
  // it.
  file.close();
  if (!file) throw std::runtime_error("Cannot write " + stem + ".zepl");
}

int Qpx2zepl::describe(QpxImage& source, QpxImage& result, const std::string& imageName,
                       Document& document) {
  std::string operations;
  if (settings_.recognizeTextSnippet) {
    settings_.updateSnippetOperations(source.getWidth(), source.getHeight(), operations);
  } else {
    operations = settings_.operationsString;
  }

  std::string report, xml;
  int status = Qpx::processPage(source, operations, result, report);
  if (status >= 0) status = Qpx::createZepl(result, report, imageName, xml);
  // Success without any XML counts as an error, so the parser does not get an empty text.
  if (status >= 0 && xml.empty()) status = VEQPX_METADATA_FORMAT_ERROR;
  if (status >= 0) document = Serializer::deserialize(xml.data());
  return status;
}

}  // namespace tavex::vel::content_analytics::mrz_alpha
