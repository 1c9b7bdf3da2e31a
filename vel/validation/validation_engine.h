// The base of all engines that check a document's fields and normalise them in place.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vel/document/document.h"
#include "vel/validation/engine_section.h"

namespace cv {
class Mat;
}

namespace tavex::vel::validation {

using document::Document;
using document::Field;
using Labels = std::vector<std::wstring>;

// A field with at least this confidence counts as validated; engines give it to what they accept.
inline constexpr float kValidatedConfidence = 0.95f;
// Set on a field that has to be checked whatever was thought of it before.
inline constexpr float kUncheckedConfidence = -1;
// The page of a field that is added without a source. Its rectangle is all zeros.
inline constexpr int kNoPage = -1;

// Initialise an engine, then run it over any number of documents, on one thread at a time. Bad
// configuration throws std::runtime_error; a bad value only shows in getIsValid().
class ValidationEngine {
 public:
  ValidationEngine(const ValidationEngine&) = delete;
  ValidationEngine& operator=(const ValidationEngine&) = delete;
  virtual ~ValidationEngine() = default;

  // Reads the keys under `section`. May be called again.
  virtual void initialize(const Configuration& configuration, const std::wstring& section) = 0;

  // In the consistency pass only engines configured with ".IsConsistencyCheck" do anything; the
  // others keep their last verdict.
  virtual void validate(Document& document, bool consistencyCheck);

  // The same with the page image, for which most engines have no use.
  virtual void validate(Document& document, const cv::Mat& image, bool consistencyCheck);

  // The verdict of the last run. Always false without ".CanValidate".
  virtual bool getIsValid() const { return canValidate_ && isValid_; }

  const Labels& getInLabels() const { return inLabels_; }
  const Labels& getOutLabels() const { return outLabels_; }

 protected:
  explicit ValidationEngine(const wchar_t* type) : type_(type) {}

  // The engine's work, in a pass in which it takes part.
  virtual void run(Document& document, bool consistencyCheck) = 0;

  // The common keys, in the order in which `initialize` reads them around its own.

  // Checks ".EngineType", reads ".IsConsistencyCheck" and keeps the section's name.
  EngineSection openSection(const Configuration& configuration, const std::wstring& section);
  // ".InLabels" and ".OutLabels", for engines that pair them entry by entry.
  void readLabelPairs(const EngineSection& keys,
                      const std::string& mismatch = "Input and output label size must match");
  // ".Debug" and ".DebugFile"; then writes the first debug line.
  void readDebugKeys(const EngineSection& keys);

  // Throws `message` behind the engine's type.
  [[noreturn]] void fail(const std::string& message) const;

  // Writes the texts, joined, as one debug line, if the section asks for them.
  template <typename... Strings>
  void log(const Strings&... strings) const {
    if (!debug_) return;
    std::wstring message;
    (message.append(strings), ...);
    appendDebugLine(message);
  }

  // The first label of a run decides the verdict afresh; later ones can only spoil it.
  void recordLabelVerdict(size_t labelIndex, bool isLabelValid) {
    isValid_ = isLabelValid && (labelIndex == 0 || isValid_);
  }

  // Spoils the verdict of the run because of one field.
  void rejectField();

  // Raises the field to kValidatedConfidence, if this engine may vouch for a value.
  void markValidated(Field& field) const;

  // Opens the check of one field in the debug file. True if the field needs none.
  bool skipIfValidated(const Field& field) const;

  std::wstring sectionName_;
  Labels inLabels_;
  Labels outLabels_;
  bool canValidate_ = false;
  bool isConsistencyCheck_ = false;
  bool debug_ = false;
  std::wstring debugFile_;
  bool isValid_ = false;

 private:
  void appendDebugLine(const std::wstring& message) const;

  std::wstring type_;
};

// Adds a field at the page and rectangle of `source`, which may be a field of `document`.
Field& addFieldAt(Document& document, const Field& source, std::wstring label, std::wstring value,
                  float confidence);

}  // namespace tavex::vel::validation
