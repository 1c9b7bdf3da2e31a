// Looks at the page that the README's C example wrote beside the photograph it read, in the current
// folder: read back, it is a crop, smaller than the photograph but not tiny.

#include <eqpx.h>
#include <stdio.h>

static int read_size(const char* path, int* width, int* height) {
  eqpx_image_type image;
  EQPX_InitImage(&image);
  const int status = EQPX_ReadImageFromFile(path, &image, NULL, 0, 0, NULL);
  *width = image.width;
  *height = image.height;
  EQPX_ReleaseImage(&image);
  return status;
}

int main(void) {
  int photo_width, photo_height, page_width, page_height;
  if (EQPX_Init((eqpx_init_type){0}) < 0 ||
      read_size("photo.jpg", &photo_width, &photo_height) < 0 ||
      read_size("page.jpg", &page_width, &page_height) < 0) {
    fprintf(stderr, "Cannot read photo.jpg and page.jpg\n");
    return 1;
  }
  printf("photo %d by %d, page %d by %d\n", photo_width, photo_height, page_width, page_height);
  const long photo_area = (long)photo_width * photo_height;
  const long page_area = (long)page_width * page_height;
  EQPX_Shutdown();
  return page_area < photo_area && page_area > photo_area / 10 ? 0 : 1;
}
