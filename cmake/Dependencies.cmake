# The installed libraries that we call, each as an imported target.

find_package(Threads REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Boost REQUIRED)
if(NOT ANDROID)
  find_package(Java 11 REQUIRED COMPONENTS Development)
endif()

# For libraries that come without a CMake package.
function(import_library target library header)
  string(MAKE_C_IDENTIFIER ${target} id)
  find_library(${id}_LIBRARY ${library} REQUIRED)
  find_path(${id}_INCLUDE_DIR ${header} PATH_SUFFIXES ${ARGN} REQUIRED)
  add_library(${target} UNKNOWN IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${id}_LIBRARY}
                                             INTERFACE_INCLUDE_DIRECTORIES ${${id}_INCLUDE_DIR})
endfunction()

import_library(Minizip::Minizip minizip minizip/unzip.h)
import_library(Lua::Lua lua5.2 lua.hpp lua5.2)
import_library(OpenCV::core opencv_core opencv2/core.hpp opencv4)
import_library(OpenCV::imgproc opencv_imgproc opencv2/imgproc.hpp opencv4)
import_library(OpenCV::imgcodecs opencv_imgcodecs opencv2/imgcodecs.hpp opencv4)
import_library(OpenCV::features2d opencv_features2d opencv2/features2d.hpp opencv4)
import_library(OpenCV::calib3d opencv_calib3d opencv2/calib3d.hpp opencv4)
import_library(OpenCV::video opencv_video opencv2/video.hpp opencv4)
target_link_libraries(OpenCV::imgproc INTERFACE OpenCV::core)
target_link_libraries(OpenCV::imgcodecs INTERFACE OpenCV::core)
target_link_libraries(OpenCV::features2d INTERFACE OpenCV::imgproc)
target_link_libraries(OpenCV::calib3d INTERFACE OpenCV::features2d)
target_link_libraries(OpenCV::video INTERFACE OpenCV::imgproc)
import_library(Leptonica::Leptonica lept leptonica/allheaders.h)
import_library(Tesseract::Tesseract tesseract tesseract/baseapi.h)
target_link_libraries(Tesseract::Tesseract INTERFACE Leptonica::Leptonica)

if(DOCSIGHT_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  find_package(Freetype REQUIRED)
  # Tesseract's English data, which the tests read.
  find_path(DOCSIGHT_TESSDATA eng.traineddata PATHS ${CMAKE_SYSTEM_PREFIX_PATH}
            PATH_SUFFIXES share/tesseract-ocr/5/tessdata share/tesseract-ocr/4.00/tessdata REQUIRED)
endif()
