// A Lua interpreter that has run one customisation script and calls the hooks which it defines.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vel/document/field.h"

struct lua_State;

namespace tavex::vel::validation {

// One entry of a hook's result. Texts are UTF-8.
struct FieldUpdate {
  size_t index = 0;  // Among the fields that the hook received.
  std::string label;
  std::string value;
  std::optional<float> confidence;
};

// Nothing that a script does wrong throws or aborts: its error text is added to errors().
class HookScript {
 public:
  // Loads and runs the file, with all standard libraries. Hooks that it defined before an error
  // stay usable.
  explicit HookScript(const std::string& path);

  // Calls the global function `name`, if there is one, with a table of `fields` whose keys start
  // at 0. Returns its updates up to the first malformed one, without those that name no field.
  std::vector<FieldUpdate> call(const std::string& name, std::span<const document::Field> fields);

  const std::vector<std::string>& errors() const { return errors_; }

 private:
  // Runs `body` so that a Lua error ends only the body. Such an error is a longjmp: no object with
  // a destructor may be alive in the body while it calls Lua.
  template <typename Body>
  void protect(Body body);

  std::unique_ptr<lua_State, void (*)(lua_State*)> state_;
  std::vector<std::string> errors_;
};

}  // namespace tavex::vel::validation
