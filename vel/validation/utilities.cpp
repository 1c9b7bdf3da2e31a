#include "vel/validation/utilities.h"

#include <fstream>
#include <stdexcept>

#include "jnx/utilities/io.h"

namespace tavex::vel::validation::Utilities {

using jnx::utilities::Io;

void throwRuntimeError(const std::wstring& engineType, const std::string& message) {
  throw std::runtime_error(Io::toUTF8(engineType) + ": " + message);
}

void appendMessage(const std::wstring& file, const std::wstring& engineType,
                   const std::wstring& name, const std::wstring& message) {
  std::ofstream(Io::toUTF8(file), std::ios::app)
      << '(' << Io::toUTF8(engineType) << ") " << Io::toUTF8(name) << ":\t" << Io::toUTF8(message)
      << '\n';
}

}  // namespace tavex::vel::validation::Utilities
