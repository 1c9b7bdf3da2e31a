// The trained field locator's training and its runtime model streams.

#include <cmath>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "jnx/utilities/io.h"
#include "vel/classification/svm/l2d_linear_binary_trainer.h"
#include "vel/classification/svm/med_linear_binary_trainer.h"
#include "vel/classification/svm/multi_trainer.h"
#include "vel/classification/svm/primal_linear_binary_trainer.h"
#include "vel/content_analytics/extraction/extraction_errors.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

namespace tavex::vel::content_analytics::extraction {

using document::Field;
using document::Rectangle;
using jnx::utilities::Io;

namespace {

// An element is part of a field when it shares more than this much of its width...
constexpr float kCoveredWidth = 0.1f;
// ...and of its height, or when its centre lies inside the field less a fifth at each side.
constexpr float kCoveredHeight = 0.6f;
constexpr float kFieldMargin = 0.2f;

// Each overlap is divided by the element's own size, so a small word inside a large field scores 1
// on both axes, while disjoint boxes give a negative share and fail. The element must have a
// positive width and height, which coverage checks before it calls this. A word from 95 to 115
// against a field from 0 to 100 shares 5 of 20, or 0.25, which is enough horizontally.
bool isCovered(const Rectangle& field, const Rectangle& element) {
  const float horizontal = static_cast<float>(std::min(field.right, element.right) -
                                              std::max(field.left, element.left)) /
                           static_cast<float>(element.width());
  const float vertical = static_cast<float>(std::min(field.bottom, element.bottom) -
                                            std::max(field.top, element.top)) /
                         static_cast<float>(element.height());
  if (horizontal > kCoveredWidth && vertical > kCoveredHeight) return true;
  // This second test catches elements much taller than the field. For a field 20 high and an
  // element 50 high, the vertical share is at most 0.4 and fails above, yet the element's centre
  // may still lie inside. A field from 0 to 100 accepts centres from about 20 to 80.
  const int marginX = static_cast<int>(kFieldMargin * static_cast<float>(field.width()));
  const int marginY = static_cast<int>(kFieldMargin * static_cast<float>(field.height()));
  const Rectangle inner(field.left + marginX, field.top + marginY, field.right - marginX,
                        field.bottom - marginY);
  const auto [x, y] = element.center();
  return inner.contains(x, y);
}

// The name must match exactly, including case. Any other name throws, so a wrong setting shows up
// in trainModel only after the documents have been loaded and counted.
std::unique_ptr<classification::svm::BinaryTrainer> trainerFor(const std::wstring& type) {
  using namespace classification::svm;
  if (type == L"MED") return std::make_unique<MEDLinearBinaryTrainer>();
  if (type == L"Primal") return std::make_unique<PrimalLinearBinaryTrainer>();
  if (type == L"L2D") return std::make_unique<L2DLinearBinaryTrainer>(true);
  throw std::runtime_error(errors::kBadTrainer);
}

}  // namespace

// The database must be open before the cache is initialised, because initTrainingDocumentCache
// returns at once on a closed one and the stored ids would not be read.
void RELExtractionEngine::initializeTraining(bool clear, bool vacuum) {
  debugStream.line("[", sectionName, "] Initialize training");
  if (isRuntimeOnly) throw std::runtime_error(errors::kRuntimeOnly);
  serializer.openDB(modelPath);
  serializer.initTrainingDocumentCache(clear, vacuum);
}

// One flag per page, all false, so addTrainingDocument leaves no element out on account of its
// page.
std::vector<bool> RELExtractionEngine::getNonTrainingPages(const Document& document) const {
  return std::vector<bool>(document.getPages().size(), false);
}

std::vector<bool> RELExtractionEngine::getNonTrainingElements(const Document& document) const {
  return std::vector<bool>(document.getElements().size(), false);
}

// Every confirmed field gains its left and right halves as further examples.
void RELExtractionEngine::addHalfFields(Document& copy) const {
  // Pages and rectangles are copied out first, so the loop that adds halves does not walk over the
  // fields it is adding.
  for (const std::wstring& label : fieldNames) {
    std::vector<std::pair<int, Rectangle>> fields;
    for (int index : copy.getFields(label)) {
      const Field& field = copy.getField(index);
      fields.emplace_back(field.getPageIndex(), field.getRectangle());
    }
    for (const auto& [page, r] : fields) {
      // Both halves share the middle column: a field from 10 to 51 gives 10 to 30 and 30 to 51.
      const int middle = (r.left + r.right) / 2;
      copy.addField(page, Rectangle(r.left, r.top, middle, r.bottom), label, L"Left Half", 1.0f);
      copy.addField(page, Rectangle(middle, r.top, r.right, r.bottom), label, L"Right Half", 1.0f);
    }
  }
}

// Builds one row per example and one column per field name, in the order of fieldNames. Every
// entry starts at -1 and becomes 1 when a field of that column's label covers the element on the
// same page. An element can be positive in several columns.
std::vector<std::vector<float>> RELExtractionEngine::coverage(const Document& copy,
                                                              std::size_t examples) const {
  std::vector<std::vector<float>> labels(examples, std::vector<float>(fieldNames.size(), -1.0f));
  const auto& elements = copy.getElements();
  for (std::size_t k = 0; k < fieldNames.size(); ++k) {
    for (int index : copy.getFields(fieldNames[k])) {
      const Field& field = copy.getField(index);
      // The second bound keeps the writes inside the label rows if the document has more elements
      // than there are vectors.
      for (std::size_t e = 0; e < elements.size() && e < examples; ++e) {
        const Rectangle& r = elements[e].getRectangle();
        if (elements[e].getPageIndex() != field.getPageIndex() || r.width() <= 0 ||
            r.height() <= 0) {
          continue;
        }
        if (isCovered(field.getRectangle(), r)) labels[e][k] = 1.0f;
      }
    }
  }
  return labels;
}

// Works on a copy, so the half fields and the extra elements never reach the caller's document.
// Returns false for invalid elements, for no vectors, or when the store saves nothing.
bool RELExtractionEngine::addTrainingDocument(Document& document, int documentId) {
  if (isRuntimeOnly) throw std::runtime_error(errors::kRuntimeOnly);
  if (!document.getAreAllElementsValid(true)) return false;
  Document copy(document);
  const std::vector<bool> pageFlags = getNonTrainingPages(copy);
  std::vector<bool> leaveOut;
  for (const auto& element : copy.getElements()) {
    const int page = element.getPageIndex();
    leaveOut.push_back(page >= 0 && static_cast<std::size_t>(page) < pageFlags.size() &&
                       pageFlags[static_cast<std::size_t>(page)]);
  }
  addHalfFields(copy);
  // The halves must already be in the copy to get vectors of their own, and the fields must not be
  // elements yet, or they would be counted twice.
  std::vector<FeatureVector> vectors = featureExtractor.extract(copy, fieldNames);
  if (vectors.empty()) return false;

  // The field examples become elements too, so that element i matches vector i.
  const std::vector<Field> fields = copy.getFields();
  // Labels outside fieldNames are skipped because the extractor was given only those names. An
  // extra element here would shift the pairing of elements with vectors.
  for (const Field& field : fields) {
    if (std::find(fieldNames.begin(), fieldNames.end(), field.getLabel()) == fieldNames.end()) {
      continue;
    }
    copy.addElement(field.getPageIndex(), field.getRectangle(),
                    field.getValue().empty() ? L"X" : field.getValue());
    // Keeps leaveOut as long as the element list; the store throws when vectors, labels and flags
    // differ in number.
    leaveOut.push_back(false);
  }
  const std::vector<std::vector<float>> labels = coverage(copy, vectors.size());
  return serializer.saveTrainingDocumentToDB(vectors, labels, leaveOut, documentId);
}

bool RELExtractionEngine::trainModel() {
  if (isRuntimeOnly) throw std::runtime_error(errors::kRuntimeOnly);
  std::vector<FeatureVector> vectors;
  std::vector<std::vector<float>> labels;
  const int count = serializer.loadTrainingDocumentsFromDB(vectors, labels);
  debugStream.line("[", sectionName, "] Training model (", getEncodedModelName(), ") using ", count,
                   " documents");
  // Rows stored under a different number of field names cannot be matched to columns, so training
  // stops.
  for (const auto& label : labels) {
    if (label.size() != fieldNames.size()) return false;
  }
  for (std::size_t k = 0; k < fieldNames.size(); ++k) {
    std::size_t positives = 0;
    for (const auto& label : labels) positives += label[k] == 1.0f ? 1 : 0;
    debugStream.line("  Class [", fieldNames[k], "] #positive = ", positives);
    // A class without a positive example ends the training before a trainer is created. With no
    // stored documents the first class already stops here.
    if (positives == 0) return false;
  }
  // Must outlive the multi-class trainer below, which is given a reference to it.
  const auto binaryTrainer = trainerFor(trainerType);
  MultiModel model =
      classification::svm::LinearMultiTrainer(*binaryTrainer).train(vectors, labels, costs, {});
  encodedModelName = getEncodedModelName();
  model.setName(encodedModelName);
  // Stored first: a model that cannot be stored leaves the engine as it was.
  serializer.saveModelToDB(model);
  serializer.markTrainingDocumentsTrained();
  installModel(model);
  // Reached only on success; the early returns above leave the database open.
  serializer.closeDB();
  return true;
}

void RELExtractionEngine::saveRuntimeModelTo(std::ostream& stream) {
  if (isRuntimeOnly) throw std::runtime_error(errors::kSaveRuntime);
  // Written as text with a line break, so that the formatted read in loadRuntimeModelFrom stops at
  // the end of the number.
  stream << kRuntimeStreamMarker << '\n';
  stream.flush();
  // A database left open by training stays open for the documents still to come.
  const bool opened = !serializer.getIsDbOpen();
  if (opened) serializer.openDB(modelPath);
  const MultiModel model = serializer.loadModelFromDB(EMPTY_MODEL_NAME);
  serializer.saveModelToStream(model, stream);
  if (opened) serializer.closeDB();
}

void RELExtractionEngine::loadRuntimeModelFrom(std::istream& stream) {
  int marker = 0;
  stream >> marker;
  // Another marker leaves the engine unchanged, though the number has been taken from the stream.
  if (marker != kRuntimeStreamMarker) return;
  const MultiModel model = serializer.loadModelFromStream(stream);
  // Set only after the model has been read, so an exception there does not switch the mode. From
  // here on, training and saving a runtime model throw.
  isRuntimeOnly = true;
  isCompactModel = false;
  installModel(model);
}

}  // namespace tavex::vel::content_analytics::extraction
