// The plain-text dumps of the model. Numbers go through a stream of our own, so that neither the
// caller's flags nor the process's locale shape them.

#include <locale>
#include <ostream>
#include <sstream>

#include "vel/document/conversions.h"
#include "vel/document/document.h"

namespace tavex::vel::document {
namespace {

void writeLine(std::ostream& out, const auto&... values) {
  std::ostringstream line;
  line.imbue(std::locale::classic());
  (line << ... << values);
  out << line.str() << std::endl;
}

}  // namespace

void Page::dump(std::ostream& out) const {
  writeLine(out, "Page: (", index_, ") Dim: (", width_, ", ", height_, ")");
}

void Field::dump(std::ostream& out) const {
  const Rectangle& box = getRectangle();
  writeLine(out, "Page & Field: (", getPageIndex(), ", ", getId(), ") ", lowBytes(label_), " (",
            lowBytes(value_), ") Loc: (", box.top, ", ", box.left, ", ", box.bottom, ", ",
            box.right, "), Conf: ", confidence_);
}

void Table::dump(std::ostream& out) const {
  writeLine(out, "\n", lowBytes(name_));
  for (const Row& row : rows_) {
    std::string cells;
    for (const int cell : row) {
      if (!cells.empty()) cells += '\t';
      cells += myItoa(cell);
    }
    writeLine(out, cells);
  }
}

void Document::dump(std::ostream& out) const {
  writeLine(out, "\n---- PAGES ----");
  for (const Page& page : pages_) page.dump(out);
  writeLine(out, "\n---- FIELDS ----");
  for (const Field& field : fields_) field.dump(out);
  writeLine(out, "\n---- TABLES ----");
  for (const Table& table : tables_) table.dump(out);
}

}  // namespace tavex::vel::document
