#include <eqpx.h>

int main(void) {
  static char report[4096];
  eqpx_image_type blank = {0}, page = {0};
  if (EQPX_Init((eqpx_init_type){0}) < 0) return 1;
  if (EQPX_CreateImage(&blank, 8, 1, 100, 100, 200, 200, 1) < 0) return 1;
  return EQPX_ProcessPage("_DoNoPageDetection__DoBinarization_", report, sizeof report, &blank,
                          &page, 0, 0, 0, 0, 0, 0) < 0 ||
         page.bits != 1;
}
