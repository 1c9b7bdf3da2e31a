# Run by `cmake --install`: installs `host_headers` and every header of the source tree that they
# include, directly or not, under `destination`, each at its path from `source_root`. `compiler`
# lists the includes; `build_root` is the build's folder.

set(listing ${build_root}/host_headers.cpp)
set(lines)
foreach(header IN LISTS host_headers)
  string(APPEND lines "#include \"${header}\"\n")
endforeach()
file(WRITE ${listing} "${lines}")

# The preprocessor lists what a file includes; headers that it cannot find are outside the tree.
execute_process(COMMAND ${compiler} -std=c++20 -x c++ -MM -MG -I${source_root} ${listing}
                OUTPUT_VARIABLE rule COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\\\\\n" " " rule "${rule}")
string(REGEX REPLACE "^[^:]*:" "" rule "${rule}")
separate_arguments(included UNIX_COMMAND "${rule}")

foreach(path IN LISTS included)
  cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${source_root} NORMALIZE)
  cmake_path(IS_PREFIX source_root ${path} NORMALIZE inside)
  if(NOT inside OR path STREQUAL listing OR NOT EXISTS ${path})
    continue()
  endif()
  file(RELATIVE_PATH header ${source_root} ${path})
  cmake_path(GET header PARENT_PATH folder)
  file(INSTALL DESTINATION ${destination}/${folder} TYPE FILE FILES ${path})
endforeach()
