// The engine's calls under the names by which the main library makes and exports them, and the
// statuses that the wrapper adds to the engine's. See engine/api/eqpx.h for what each call does.
#pragma once

#include "engine/api/eqpx.h"

namespace tavex::jnx::qpxwrapper::native {

// The first three occur only on other platforms.
inline constexpr int kDllHandlingFailed = -1019;
inline constexpr int kNoContext = -1020;
inline constexpr int kEmptyUiImage = -1021;
inline constexpr int kAllocationFailed = -1022;
inline constexpr int kUnsupportedBitmapFormat = -1023;
inline constexpr int kBitmapInaccessible = -1024;

// The engine is linked, not loaded, so neither of these two has a use for its text.
int Wrap_EQPX_Init(eqpx_init_type init, const char* unused);
int Wrap_EQPX_LoadLibrary(const char* name);

void Wrap_EQPX_InitImage(eqpx_image_type* image);
void Wrap_EQPX_ReleaseImage(eqpx_image_type* image);
int Wrap_EQPX_CreateImage(eqpx_image_type* image, int bits, int channels, int width, int height,
                          int xDpi, int yDpi, int zeroFill);

int Wrap_EQPX_ReadImageFromFile(const char* path, eqpx_image_type* image, char* metadata,
                                int metadataCapacity, int pageIndex, int* pageCount);
int Wrap_EQPX_WriteImageToFile(const char* path, int type, int quality, const char* metadata,
                               eqpx_image_type image);
int Wrap_EQPX_WriteImageToBuffer(unsigned char* buffer, int* size, int type, int quality,
                                 const char* metadata, eqpx_image_type image);

int Wrap_EQPX_ProcessPage(const char* operations, char* report, int reportCapacity,
                          eqpx_image_type* frontInput, eqpx_image_type* frontOutput,
                          eqpx_image_type* indexOutput, eqpx_image_type* backInput,
                          eqpx_image_type* backOutput, eqpx_image_type* reserved,
                          eqpx_progress_callback progress, void* progressData);
int Wrap_EQPX_GetCheckInfo(eqpx_image_type image, check_info_type* info);
int Wrap_EQPX_GetMRZInfo(eqpx_image_type image, mrz_info_type* info);
int Wrap_EQPX_CreateZEPL(char* buffer, int* size, const char* path, const char* imageName,
                         eqpx_image_type image, const char* report, int reserved, int machinePrint,
                         int handPrint);
int Wrap_EQPX_CreateXMLZoneDescription();

}  // namespace tavex::jnx::qpxwrapper::native
