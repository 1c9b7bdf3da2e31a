// A C host of the image engine: it photographs a page lying askew on a dark desk, lets the engine
// find, flatten and crop it, and checks the page's size.

#include <eqpx.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct {
  double x, y;
} point;

// The page's corners in the photograph, clockwise from the top left: about 1000 by 760 pixels.
static const point kCorners[4] = {{300, 200}, {1300, 240}, {1270, 1000}, {250, 950}};

static int inside_page(double x, double y) {
  for (int side = 0; side < 4; ++side) {
    const point a = kCorners[side], b = kCorners[(side + 1) % 4];
    if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return 0;
  }
  return 1;
}

// A grey page with a few dark lines of "print" on a brown desk with a little grain.
static int photograph(eqpx_image_type* photo) {
  const int status = EQPX_CreateImage(photo, 24, 3, 1600, 1200, 150, 150, 1);
  if (status < 0) return status;
  srand(7);
  for (int y = 0; y < photo->height; ++y) {
    unsigned char* pixel = photo->rows[y];
    for (int x = 0; x < photo->width; ++x, pixel += 3) {
      const int grain = rand() % 9;
      const int print =
          y % 60 < 8 && x % 400 > 40 && inside_page(x, y - 30) && inside_page(x, y + 30);
      const int grey = inside_page(x, y) ? (print ? 40 : 232) : 0;
      pixel[0] = (unsigned char)(grey ? grey : 40 + grain);  // blue
      pixel[1] = (unsigned char)(grey ? grey : 60 + grain);
      pixel[2] = (unsigned char)(grey ? grey : 90 + grain);
    }
  }
  return 0;
}

static int near(int value, int expected) { return abs(value - expected) <= expected / 25; }

int main(void) {
  static char report[1 << 18];
  eqpx_image_type photo, page;
  EQPX_InitImage(&photo);
  EQPX_InitImage(&page);
  if (EQPX_Init((eqpx_init_type){0}) < 0 || photograph(&photo) < 0) return 1;
  const int status =
      EQPX_ProcessPage("_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage_", report,
                       sizeof report, &photo, &page, NULL, NULL, NULL, NULL, NULL, NULL);
  printf("status %d, page %d by %d\n", status, page.width, page.height);
  const int cropped = status >= 0 && near(page.width, 1010) && near(page.height, 760);
  EQPX_ReleaseImage(&photo);
  EQPX_ReleaseImage(&page);
  EQPX_Shutdown();
  return cropped ? 0 : 1;
}
