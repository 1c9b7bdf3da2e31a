// Writes the page of one image file to another as the engine itself encodes it, so that a test can
// compare that with the bytes a host wrote. The type follows the output's extension: .bmp, .png or
// .tif, which keep every pixel.
// Usage: encode_page IN OUT
#include <stdio.h>
#include <string.h>

#include "engine/api/eqpx.h"

static int type_of(const char* path) {
  const char* dot = strrchr(path, '.');
  if (dot == NULL) return -1;
  if (strcmp(dot, ".bmp") == 0) return EQPX_FILE_BMP;
  if (strcmp(dot, ".png") == 0) return EQPX_FILE_PNG;
  if (strcmp(dot, ".tif") == 0) return EQPX_FILE_TIFF;
  return -1;
}

int main(int count, char** words) {
  if (count != 3 || type_of(words[2]) < 0) {
    fputs("usage: encode_page IN OUT.{bmp,png,tif}\n", stderr);
    return 2;
  }
  const eqpx_init_type no_pool = {0};
  int status = EQPX_Init(no_pool);
  eqpx_image_type page;
  EQPX_InitImage(&page);
  page.channels = 3;  // Colour in three channels, as the hosts read their pictures.
  if (status >= 0) status = EQPX_ReadImageFromFile(words[1], &page, NULL, 0, 0, NULL);
  if (status >= 0) status = EQPX_WriteImageToFile(words[2], type_of(words[2]), 80, NULL, page);
  EQPX_ReleaseImage(&page);
  EQPX_Shutdown();
  if (status < 0) fprintf(stderr, "encode_page: status %d\n", status);
  return status < 0;
}
