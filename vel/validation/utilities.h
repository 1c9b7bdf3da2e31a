// The error text and the debug line that all validation engines share.
#pragma once

#include <string>

namespace tavex::vel::validation::Utilities {

// Throws std::runtime_error "<engineType>: <message>".
[[noreturn]] void throwRuntimeError(const std::wstring& engineType, const std::string& message);

// Appends "(<engineType>) <name>:<tab><message>" to `file`, in UTF-8. Failure is not reported: a
// validation never fails because of its debug file.
void appendMessage(const std::wstring& file, const std::wstring& engineType,
                   const std::wstring& name, const std::wstring& message);

}  // namespace tavex::vel::validation::Utilities
