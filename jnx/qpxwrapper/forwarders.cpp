/*
 * Passes calls on to the engine and hands back what it returns, keeping no state; only
 * Wrap_EQPX_LoadLibrary makes no engine call. Some signatures differ from the engine's, so
 * arguments are dropped or put in another order on the way. An image taken by value copies only
 * its record: the pixels stay shared with the caller's image.
 */
#include "jnx/qpxwrapper/forwarders.h"

namespace tavex::jnx::qpxwrapper::native {

int Wrap_EQPX_Init(eqpx_init_type init, const char*) { return EQPX_Init(init); }

// Succeeds for any name, even null, because the name is not read. Success therefore says nothing
// about whether the engine has been initialised.
int Wrap_EQPX_LoadLibrary(const char*) { return EQPX_IP_SUCCESS; }

void Wrap_EQPX_InitImage(eqpx_image_type* image) { EQPX_InitImage(image); }

void Wrap_EQPX_ReleaseImage(eqpx_image_type* image) { EQPX_ReleaseImage(image); }

int Wrap_EQPX_CreateImage(eqpx_image_type* image, int bits, int channels, int width, int height,
                          int xDpi, int yDpi, int zeroFill) {
  return EQPX_CreateImage(image, bits, channels, width, height, xDpi, yDpi, zeroFill);
}

int Wrap_EQPX_ReadImageFromFile(const char* path, eqpx_image_type* image, char* metadata,
                                int metadataCapacity, int pageIndex, int* pageCount) {
  return EQPX_ReadImageFromFile(path, image, metadata, metadataCapacity, pageIndex, pageCount);
}

int Wrap_EQPX_WriteImageToFile(const char* path, int type, int quality, const char* metadata,
                               eqpx_image_type image) {
  return EQPX_WriteImageToFile(path, type, quality, metadata, image);
}

int Wrap_EQPX_WriteImageToBuffer(unsigned char* buffer, int* size, int type, int quality,
                                 const char* metadata, eqpx_image_type image) {
  return EQPX_WriteImageToBuffer(buffer, size, type, quality, metadata, image);
}

int Wrap_EQPX_ProcessPage(const char* operations, char* report, int reportCapacity,
                          eqpx_image_type* frontInput, eqpx_image_type* frontOutput,
                          eqpx_image_type* indexOutput, eqpx_image_type* backInput,
                          eqpx_image_type* backOutput, eqpx_image_type* reserved,
                          eqpx_progress_callback progress, void* progressData) {
  // The order is the same on both sides. Several neighbouring parameters share the type
  // eqpx_image_type*, so the compiler would not notice two of them being swapped.
  return EQPX_ProcessPage(operations, report, reportCapacity, frontInput, frontOutput, indexOutput,
                          backInput, backOutput, reserved, progress, progressData);
}

int Wrap_EQPX_GetCheckInfo(eqpx_image_type image, check_info_type* info) {
  // The engine takes the destination first and the image second, the reverse of this signature.
  return EQPX_GetCheckInfo(info, image);
}

int Wrap_EQPX_GetMRZInfo(eqpx_image_type image, mrz_info_type* info) {
  return EQPX_GetMRZInfo(info, image);
}

int Wrap_EQPX_CreateZEPL(char* buffer, int* size, const char* path, const char* imageName,
                         eqpx_image_type image, const char* report, int, int machinePrint,
                         int handPrint) {
  // The report moves ahead of the image, the unnamed int is dropped, and nullptr fills an engine
  // parameter that this signature does not offer.
  return EQPX_CreateZEPL(buffer, size, path, imageName, report, nullptr, image, machinePrint,
                         handPrint);
}

int Wrap_EQPX_CreateXMLZoneDescription() { return EQPX_CreateXMLZoneDescription(); }

}  // namespace tavex::jnx::qpxwrapper::native
