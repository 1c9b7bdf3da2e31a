// Creating and releasing the host's images.
#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/core/image.h"

using namespace eqpx;

// Empties, releases and creates images in records that the host owns; only creation needs a
// started engine.
void EQPX_InitImage(eqpx_image_type* image) {
  if (image) image_init(*image);
}

void EQPX_ReleaseImage(eqpx_image_type* image) {
  if (image) image_release(*image);
}

int EQPX_CreateImage(eqpx_image_type* image, int bits, int channels, int width, int height,
                     int x_dpi, int y_dpi, int zero_fill) {
  return guarded_when_started([&] {
    EQPX_TRY(required(image));
    // Emptied before anything can fail, so a refused creation leaves an empty record. Pixels that
    // the record pointed to are not freed here.
    image_init(*image);
    Image created;
    EQPX_TRY(image_create(created, {width, height, bits, channels, x_dpi, y_dpi},
                          zero_fill ? Fill(0) : Fill()));
    *image = created.release();
    return Status::kOk;
  });
}
