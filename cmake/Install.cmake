# What `cmake --install` gives: the shared libraries (libTvxEQPX, libdocsight, libXQpx,
# libfieldharvest, libharvestocr), the plugin's static library libwebshellplugin.a and, beside it,
# the stand-in kit libwebshellstandin.a, which runs the plugin on Linux for trying it and for tests;
# the headers through which hosts call them; the Java classes of the natives as jars in share/java;
# and the package DocSight with the targets DocSight::TvxEQPX, DocSight::docsight, DocSight::XQpx,
# DocSight::fieldharvest, DocSight::harvestocr, DocSight::webshellplugin and
# DocSight::webshellstandin.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(headers ${CMAKE_INSTALL_INCLUDEDIR}/docsight)
set(package ${CMAKE_INSTALL_LIBDIR}/cmake/DocSight)
set(jars ${CMAKE_INSTALL_DATADIR}/java)

# The headers through which hosts call the libraries. What they include is installed with them,
# and nothing else: the others are the libraries' own. Hosts include them from the root, as the
# sources do ("vel/xqpx/core/qpx_image.h"), and eqpx.h also by its name alone.
set(host_headers
    ${EQPX_PUBLIC_HEADERS}
    # The detection library: its image and files, the conversions, the detectors, the factory that
    # builds two of them by name, and their results and errors.
    vel/xqpx/core/qpx_image.h
    vel/xqpx/core/image_files.h
    vel/xqpx/core/geometry.h
    vel/xqpx/core/error.h
    vel/xqpx/InputOutput/conversion.h
    vel/xqpx/InputOutput/conversion_eqpx.h
    vel/xqpx/detection/detector_factory.h
    vel/xqpx/detection/ExampleDetector/example_detector.h
    vel/xqpx/detection/FARDetector/far_detector.h
    vel/xqpx/detection/MRFDetector/mrf_detector.h
    vel/xqpx/detection/MrzDetector/mrz_detector.h
    vel/xqpx/detection/MultiDetector/multi_detector.h
    # What the main library offers hosts that build it themselves.
    vel/content_analytics/extraction/mrz/mrz_extraction_engine.h
    vel/classification/svm/smo_linear_binary_trainer.h)
file(GLOB plugin_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/webshellplugin/plugin/*.h)
file(GLOB standin_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/webshellplugin/standin/*.h)
# The closure is taken when installing, so that it follows the includes as they are then.
install(CODE "set(host_headers \"${host_headers};${plugin_headers};${standin_headers}\")
              set(source_root \"${PROJECT_SOURCE_DIR}\")
              set(build_root \"${PROJECT_BINARY_DIR}\")
              set(compiler \"${CMAKE_CXX_COMPILER}\")
              set(destination \"\${CMAKE_INSTALL_PREFIX}/${headers}\")")
install(SCRIPT cmake/InstallHeaders.cmake)

# Each library brings those below it, and what its headers need.
set_target_properties(docsight XQpx fieldharvest harvestocr PROPERTIES INSTALL_RPATH $ORIGIN)
target_compile_features(docsight INTERFACE cxx_std_20)
target_link_libraries(docsight INTERFACE "$<INSTALL_INTERFACE:TvxEQPX;OpenCV::core;Boost::headers>")
foreach(library XQpx fieldharvest harvestocr)
  target_link_libraries(${library} INTERFACE $<INSTALL_INTERFACE:docsight>)
endforeach()
# The C library in an export of its own, which a project that enables C alone takes by itself.
install(TARGETS TvxEQPX EXPORT DocSightC INCLUDES DESTINATION ${headers} ${headers}/engine/api)
install(TARGETS docsight XQpx fieldharvest harvestocr EXPORT DocSight
        INCLUDES DESTINATION ${headers} ${headers}/engine/api)
install(EXPORT DocSightC NAMESPACE DocSight:: FILE DocSightCTargets.cmake DESTINATION ${package})
install(EXPORT DocSight NAMESPACE DocSight:: FILE DocSightTargets.cmake DESTINATION ${package})
install(FILES ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libwebshellplugin.a
        DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The stand-in kit is one layer, which links the plugin's kit layer and libjpeg, libpng and libtiff.
install(FILES $<TARGET_FILE:webshell_standin> DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RENAME libwebshellstandin.a)

# Debian's place for jars. The package names them, and the folder that -Djava.library.path takes.
set(jar_names)
if(NOT ANDROID)
  install(FILES ${DOCSIGHT_JAR} ${XQPX_JAR} ${FIELDHARVEST_JAR} ${HARVESTOCR_JAR}
          DESTINATION ${jars})
  set(jar_names docsight_java xqpx_java fieldharvest_java harvestocr_java)
endif()

file(RELATIVE_PATH PACKAGE_TO_PREFIX /${package} /)
set(LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(HEADERS ${headers})
set(JARDIR ${jars})
set(JAR_NAMES "${jar_names}")
configure_file(cmake/DocSightConfig.cmake.in DocSightConfig.cmake @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/DocSightConfig.cmake DESTINATION ${package})
write_basic_package_version_file(DocSightConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DocSightConfigVersion.cmake DESTINATION ${package})
