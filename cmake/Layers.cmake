# One target per folder, which sees only its own headers and those of the layers that it names.
#
# Includes are written from the root ("engine/core/image.h"), but the root is on no include path:
# each target gets a tree of links that holds its folder alone. A wrong-way include does not build.

# Lets `target` and its users include `paths`, given from the root.
function(expose_headers target scope)
  set(tree ${PROJECT_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    cmake_path(GET path PARENT_PATH parent)
    file(MAKE_DIRECTORY ${tree}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${tree}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${tree}>)
endfunction()

# The files of `folder` that match `pattern`, less those under the sub-folders or files `excluded`.
function(glob_folder result folder pattern)
  string(REGEX REPLACE "/$" "" folder ${folder})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/${pattern})
  foreach(path IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${folder} NORMALIZE)
    string(REGEX REPLACE "/$" "" path ${path})
    list(FILTER files EXCLUDE REGEX "^${path}(/|$)")
  endforeach()
  set(${result} ${files} PARENT_SCOPE)
endfunction()

# add_layer(<target> <folder> [USES <targets>...] [PRIVATE <targets>...] [EXCLUDE <paths>...])
# Paths under EXCLUDE, relative to `folder`, belong to other targets.
function(add_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;PRIVATE;EXCLUDE")
  cmake_path(ABSOLUTE_PATH folder NORMALIZE)
  glob_folder(sources ${folder} *.cpp ${arg_EXCLUDE})
  file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${folder})
  string(REGEX REPLACE "/$" "" from_root ${from_root})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE})
    expose_headers(${target} PUBLIC ${from_root})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${arg_USES})
    expose_headers(${target} INTERFACE ${from_root})
  endif()
endfunction()

# add_exported_headers(<target> [HEADERS <layers>...] [LINK <targets>...])
# An interface target through which code outside a shared library includes the headers of its
# `layers` (and of all that they use) and links `targets`, the library, not the layers themselves.
function(add_exported_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;LINK")
  add_library(${target} INTERFACE)
  foreach(layer IN LISTS arg_HEADERS)
    set(includes $<TARGET_PROPERTY:${layer},INTERFACE_INCLUDE_DIRECTORIES>)
    set(definitions $<TARGET_PROPERTY:${layer},INTERFACE_COMPILE_DEFINITIONS>)
    # Their warnings are seen where the layers themselves are built.
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${includes})
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${includes})
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS ${definitions})
  endforeach()
  target_link_libraries(${target} INTERFACE ${arg_LINK})
endfunction()

# Makes a shared library of the layer `top` and all that it uses, exporting what `script` lists.
function(add_deliverable target top script)
  set(empty ${PROJECT_BINARY_DIR}/empty.cpp)
  file(CONFIGURE OUTPUT ${empty} CONTENT "")
  cmake_path(ABSOLUTE_PATH script)
  add_library(${target} SHARED ${empty})
  target_link_libraries(${target} PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${top}>)
  target_link_options(${target} PRIVATE LINKER:--version-script=${script} LINKER:--as-needed)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${script})
  if(NOT DOCSIGHT_SANITIZE)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
  # Laid out as the system's own libraries are: libX.so -> libX.so.3 -> libX.so.3.7.0. Android loads
  # the plain name that it packs.
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION}
                                               SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
endfunction()

# Leaves it to the library's version script which of this folder's names are exported.
macro(export_by_version_script)
  set(CMAKE_CXX_VISIBILITY_PRESET default)
  add_compile_options(-fno-semantic-interposition)
endmacro()

# add_java(<target> <folder> [CLASSPATH <jars>...] [DEPENDS <targets>...] [EXCLUDE <paths>...])
# Compiles every Java file under `folder`, but those under EXCLUDE, into lib/<target>.jar.
function(add_java target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "CLASSPATH;DEPENDS;EXCLUDE")
  cmake_path(ABSOLUTE_PATH folder NORMALIZE)
  glob_folder(sources ${folder} *.java ${arg_EXCLUDE})
  set(classes ${CMAKE_CURRENT_BINARY_DIR}/${target}-classes)
  set(jar ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${target}.jar)
  string(JOIN ":" classpath ${classes} ${arg_CLASSPATH})
  if(DOCSIGHT_WERROR)
    set(strict -Werror)
  endif()
  add_custom_command(
    OUTPUT ${jar}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 11 -encoding UTF-8 -Xlint:all,-path ${strict}
            -XDstringConcat=inline # Saves start-up time.
            -cp ${classpath} -d ${classes} ${sources}
    COMMAND ${Java_JAR_EXECUTABLE} --create --no-compress --file ${jar} -C ${classes} .
    DEPENDS ${sources} ${arg_CLASSPATH}
    COMMENT "Building ${target}.jar"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${jar})
  if(arg_DEPENDS)
    add_dependencies(${target} ${arg_DEPENDS})
  endif()
endfunction()
