# Runs each program given after "--" in a folder of its own under FOLDER, named by its place and
# its name, that holds PHOTO as photo.jpg, and fails unless every one exits with 0 and they all write the same page.jpg.
#
#   cmake -DPHOTO=FILE -DFOLDER=DIR -P same_pages.cmake -- PROGRAM...

cmake_minimum_required(VERSION 3.25)

set(programs)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 1 ${last})
  if(after_separator)
    list(APPEND programs "${CMAKE_ARGV${index}}")
  elseif("${CMAKE_ARGV${index}}" STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()

set(first_page)
set(place 0)
foreach(program IN LISTS programs)
  cmake_path(GET program STEM name)
  math(EXPR place "${place} + 1")
  set(folder ${FOLDER}/${place}_${name})
  # A page left by an earlier run must not pass for this one's.
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${PHOTO} ${folder}/photo.jpg)
  execute_process(COMMAND ${program} WORKING_DIRECTORY ${folder} OUTPUT_VARIABLE output
                  ERROR_VARIABLE error RESULT_VARIABLE status)
  message("${name}: ${output}${error}")
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${name} ended with ${status}")
  endif()
  if(NOT first_page)
    set(first_page ${folder}/page.jpg)
    set(first_name ${name})
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first_page} ${folder}/page.jpg
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name} wrote another page than ${first_name}")
  endif()
endforeach()
