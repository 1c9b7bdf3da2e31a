/*
 * Runs the reader, then the parser, and copies the resulting fields onto a page of the image's
 * size, in place of the parser's scratch page.
 */
#include "vel/validation/mrz/quick/mrz_extractor.h"

#include "vel/validation/mrz/quick/mrz_parser.h"
#include "vel/validation/mrz/quick/mrz_reader.h"

namespace tavex::jnx::quick_extractor {

vel::document::Document MrzExtractor::extract(const qpxwrapper::native::QpxImage& image,
                                              bool correctCheckDigits) const {
  const Mrz mrz = EqpxMrzReader().read(image, correctCheckDigits);
  vel::document::Document document;
  // Added before the fields that go on it, and also when the parser returns none.
  document.addPage(0, image.getWidth(), image.getHeight());
  for (const vel::document::Field& field : ValidatorBasedMrzParser().parse(mrz)) {
    document.addField(0, field.getRectangle(), field.getLabel(), field.getValue(),
                      field.getConfidence());
  }
  return document;
}

}  // namespace tavex::jnx::quick_extractor
