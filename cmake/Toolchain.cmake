# Language level, warnings and sanitizers: the same for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
# A shared library's calls to its own functions are bound when it is linked, so that a host or
# another library that defines a function of the same name cannot take its place; what it exports
# stays exported. Data stays for the loader to bind, so that each class's virtual table and type
# information, and each static, is one object in the process, whichever library uses it.
string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,-Bsymbolic-functions")

find_program(CCACHE ccache)
if(CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

# Designated initialisers leave members at their defaults on purpose. Fused multiply-add is off so
# that phones and desktops compute the same pages.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -ffp-contract=off -fno-math-errno)
# __FILE__ in error texts names the file from the repository's root, so that the binaries do not
# hold the folders they were built in. Only the macros are mapped: the debug information keeps the
# real folders, so that a debugger and the sanitizers' reports still find the sources. GCC applies
# the last matching map and Clang the longest, so the build folder, which may lie inside the source
# folder, comes last. The relative form is the one a compiler cache passes when it rewrites the
# paths relative to the build folder.
file(RELATIVE_PATH source_from_build ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
string(REGEX REPLACE "/$" "" source_from_build "${source_from_build}")
if(source_from_build)
  add_compile_options(-fmacro-prefix-map=${source_from_build}/=)
endif()
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/= -fmacro-prefix-map=${PROJECT_BINARY_DIR}/=)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict) # False alarms inside std::string (GCC bug 105329).
endif()
if(DOCSIGHT_WERROR)
  add_compile_options(-Werror)
endif()

if(DOCSIGHT_SANITIZE)
  add_compile_options(-fsanitize=${DOCSIGHT_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${DOCSIGHT_SANITIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized) # Unreliable on instrumented code.
  endif()
endif()
