# What `cmake --install` gives: the shared libraries (libTvxEQPX, libdocsight, libXQpx,
# libfieldharvest, libharvestocr) and the plugin's static library libwebshellplugin.a; eqpx.h with
# the headers that it includes; the C++ headers through which hosts call the detection library and
# the plugin; and the package DocSight with the targets DocSight::TvxEQPX, DocSight::docsight,
# DocSight::XQpx, DocSight::fieldharvest, DocSight::harvestocr and DocSight::webshellplugin.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(headers ${CMAKE_INSTALL_INCLUDEDIR}/docsight)
set(package ${CMAKE_INSTALL_LIBDIR}/cmake/DocSight)

foreach(header IN LISTS EQPX_PUBLIC_HEADERS)
  cmake_path(GET header PARENT_PATH folder)
  install(FILES ${header} DESTINATION ${headers}/${folder})
endforeach()

# The detection library's headers with those of the main library's layers that they include, and
# the plugin's. Hosts include them from the root, as the sources do: "vel/xqpx/core/qpx_image.h".
set(cxx_header_folders vel/xqpx vel/configuration vel/machine_vision/geometry jnx/utilities
                       jnx/qpxwrapper numeric webshellplugin)
foreach(folder IN LISTS cxx_header_folders)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${headers}/${folder}
          FILES_MATCHING PATTERN "*.h" PATTERN "standin" EXCLUDE)
endforeach()

set(shared_libraries TvxEQPX docsight XQpx fieldharvest harvestocr)
set_target_properties(docsight XQpx fieldharvest harvestocr PROPERTIES INSTALL_RPATH $ORIGIN)
install(TARGETS ${shared_libraries} EXPORT DocSight
        INCLUDES DESTINATION ${headers} ${headers}/engine/api)
install(EXPORT DocSight NAMESPACE DocSight:: FILE DocSightTargets.cmake DESTINATION ${package})

install(FILES ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/libwebshellplugin.a
        DESTINATION ${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH PACKAGE_TO_PREFIX /${package} /)
set(LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(HEADERS ${headers})
configure_file(cmake/DocSightConfig.cmake.in DocSightConfig.cmake @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/DocSightConfig.cmake DESTINATION ${package})
write_basic_package_version_file(DocSightConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DocSightConfigVersion.cmake DESTINATION ${package})
