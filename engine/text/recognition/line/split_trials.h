// Reads the boxes of a line. One that is wide or reads badly is also read as two characters and as
// three, and those trials are kept beside it.
#pragma once

#include "engine/text/recognition/chars/char_reader.h"
#include "engine/text/recognition/line/segmentation.h"

namespace eqpx::textread {

// kImageProcessing if nothing that the network can say is admitted.
Status classify_boxes(Segmentation& segmentation, InkCanvas& canvas, const Repertoire& repertoire,
                      const ReaderOptions& options);

}  // namespace eqpx::textread
