// Lets a deployment change fields before, during and after validation with a Lua script.
//
// "Customization.script" in the model folder defines hooks named after a phase and a label, such
// as validateDateOfBirth. A hook is called once per field of its label. It gets all fields, as
// {[0] = {label=, value=, confidence=}, ...}, and returns a list of updates
// {index=, label=, value=[, confidence=]}: field `index`, with the new value, is written to the
// field of that label, which is added if need be.
#pragma once

#include <string>
#include <vector>

#include "vel/configuration/configuration.h"
#include "vel/document/document.h"

namespace tavex::vel::validation {

// The script is optional, and is read anew by each phase. Its faults do not stop a phase: their
// texts are returned. Only the document's own errors are thrown.
class ScriptValidationEngine {
 public:
  using ScriptErrors = std::vector<std::string>;

  void initialize(const configuration::Configuration& configuration);

  ScriptErrors preValidate(document::Document& document) const;
  ScriptErrors validate(document::Document& document) const;
  ScriptErrors postValidate(document::Document& document) const;

 private:
  ScriptErrors validateDocument(document::Document& document, const std::string& hookPrefix) const;

  std::string scriptPath_;  // UTF-8.
};

}  // namespace tavex::vel::validation
