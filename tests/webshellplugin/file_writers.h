// The writers of a file that the page names, as the tables of writers into one path take them.
// The processed output is written once for each representation that asks for a file.
#pragma once

#include "named_values.h"

namespace webshell::testing {

enum class Writer { ImageWrite, Export, ProcessedFile, ProcessedBoth, StoreWrite };

inline constexpr Named<Writer> kWriterNames[] = {
    {Writer::ImageWrite, "image write"},       {Writer::Export, "export"},
    {Writer::ProcessedFile, "processed file"}, {Writer::ProcessedBoth, "processed file and bitmap"},
    {Writer::StoreWrite, "store write"},
};

inline const char* nameOf(Writer writer) { return nameIn(kWriterNames, writer); }

inline bool isProcessed(Writer writer) {
  return writer == Writer::ProcessedFile || writer == Writer::ProcessedBoth;
}

}  // namespace webshell::testing
