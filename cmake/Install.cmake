# What `cmake --install` gives: the two libraries, eqpx.h with the headers that it includes, and the
# package DocSight with the targets DocSight::TvxEQPX and DocSight::docsight.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(headers ${CMAKE_INSTALL_INCLUDEDIR}/docsight)
set(package ${CMAKE_INSTALL_LIBDIR}/cmake/DocSight)

foreach(header IN LISTS EQPX_PUBLIC_HEADERS)
  cmake_path(GET header PARENT_PATH folder)
  install(FILES ${header} DESTINATION ${headers}/${folder})
endforeach()

set_target_properties(docsight PROPERTIES INSTALL_RPATH $ORIGIN)
install(TARGETS TvxEQPX docsight EXPORT DocSight
        INCLUDES DESTINATION ${headers} ${headers}/engine/api)
install(EXPORT DocSight NAMESPACE DocSight:: FILE DocSightConfig.cmake DESTINATION ${package})

write_basic_package_version_file(DocSightConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DocSightConfigVersion.cmake DESTINATION ${package})
