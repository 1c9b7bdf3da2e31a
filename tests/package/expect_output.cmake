# Runs the command given after "--" and fails unless it exits with 0 and what it prints to
# standard output matches the regular expression EXPECTED. With FAILS set, it must instead exit
# with another status, and what it prints to standard error must match; with EXIT set as well,
# that status.
#
#   cmake -DEXPECTED=REGEX [-DFAILS=ON [-DEXIT=STATUS]] -P expect_output.cmake -- COMMAND [ARG...]

cmake_minimum_required(VERSION 3.25)

set(command)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 1 ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${index}}")
  elseif("${CMAKE_ARGV${index}}" STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE error
                RESULT_VARIABLE status)
message("${output}")
message("${error}")
if(FAILS)
  if(status STREQUAL "0")
    message(FATAL_ERROR "${command} ended with 0, where a failure was expected")
  endif()
  if(DEFINED EXIT AND NOT status STREQUAL "${EXIT}")
    message(FATAL_ERROR "${command} ended with ${status}, where ${EXIT} was expected")
  endif()
  set(output "${error}")
elseif(NOT status STREQUAL "0")
  message(FATAL_ERROR "${command} ended with ${status}")
endif()
if(NOT output MATCHES "${EXPECTED}")
  message(FATAL_ERROR "The output does not match ${EXPECTED}")
endif()
