# The README's examples, taken from its text each time a project is configured, so that what is
# built and run here is what a reader copies. README names the file.

# Sets the variable to the body of the README's first fence of the language ("c", "cpp", "java").
function(readme_example language variable)
  file(READ ${README} text)
  set(opening "\n```${language}\n")
  string(FIND "${text}" "${opening}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${README} has no example fenced as ```${language}")
  endif()
  string(LENGTH "${opening}" length)
  math(EXPR start "${start} + ${length}")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n```" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "${README}: the example fenced as ```${language} is not closed")
  endif()
  string(SUBSTRING "${text}" 0 ${end} body)
  set(${variable} "${body}\n" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${README})
endfunction()

# Sets the variable to the README's first command, indented as a block, that begins with `start`
# ("cc " for one): its line and those that continue it after a backslash, for a shell to run.
function(readme_command start variable)
  file(READ ${README} text)
  string(FIND "${text}" "\n    ${start}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} has no command that begins with \"${start}\"")
  endif()
  math(EXPR at "${at} + 5")
  string(SUBSTRING "${text}" ${at} -1 text)
  string(REGEX MATCH "^([^\n]*\\\\\n)*[^\n]*" command "${text}")
  set(${variable} "${command}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${README})
endfunction()

# A test that passes when the command exits with 0 and its output matches the pattern.
function(add_output_test name pattern)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DEXPECTED=${pattern}
                                -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/expect_output.cmake -- ${ARGN})
endfunction()

# A test that passes when the command fails and its error output matches the pattern.
function(add_failure_test name pattern)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DEXPECTED=${pattern} -DFAILS=ON
                                -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/expect_output.cmake -- ${ARGN})
endfunction()

# The same with the exit status given: the command must end with it.
function(add_exit_test name status pattern)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DEXPECTED=${pattern} -DFAILS=ON -DEXIT=${status}
                                -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/expect_output.cmake -- ${ARGN})
endfunction()
