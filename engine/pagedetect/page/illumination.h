// Evens out the lighting of a photographed page, by the brightness of its paper.
#pragma once

#include "engine/core/image.h"
#include "engine/rectify/cell_corrections.h"
#include "numeric/surface_fit.h"

namespace eqpx {

// At the input image's scale.
inline constexpr int kIlluminationBlockPixels = 128;

// One channel of the paper's colour, over the pixels of the image.
struct PaperLevel {
  QuadraticSurface surface;
  double mean = 0;
};

// Samples the paper in square blocks inside `page`. `levels` receives one entry for each channel of
// the gray or colour image, or none if there is too little paper to tell.
Status measure_illumination(ImageView image, const tetragon_type& page, int block_size,
                            Vector<PaperLevel>& levels);

// Takes `percent` of each surface's deviation from its mean out of `source` and writes the result
// into `image`, which is `source` itself or an image of its format.
void correct_illumination(std::span<const PaperLevel> levels, int percent, ImageView source,
                          MutableImageView image);

// The same correction, for the warp to apply as it reads `source`.
CellCorrections illumination_cell_corrections(std::span<const PaperLevel> levels, int percent,
                                              ImageView source);

// False if the correction would change nothing.
bool is_uneven(std::span<const PaperLevel> levels);

}  // namespace eqpx
