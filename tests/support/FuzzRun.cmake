# fuzz_run_command(<variable> <test> <libFuzzer program> <committed corpus folder> <libFuzzer option>...)
#
# Sets <variable> to the command of a libFuzzer run as a test (kit_test's
# COMMAND) that does the same every time: it starts from the committed corpus
# alone, in a folder of its own that is emptied before each run (libFuzzer
# writes what it finds into its first folder), for the fixed number of runs
# and the seed the options give. It never re-reads its folders on a clock, and
# it runs without address-space randomisation: the fuzzer learns from the
# values its target compares, pointers among them, and would otherwise be
# steered differently from one run to the next.
#
# The same file, run as a script (cmake -P), is what the test runs.

if(CMAKE_SCRIPT_MODE_FILE)
  set(options "")
  set(seen_separator FALSE)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(seen_separator)
      list(APPEND options "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
      set(seen_separator TRUE)
    endif()
  endforeach()
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  set(no_randomisation "")
  if(SETARCH)
    set(no_randomisation ${SETARCH} -R)
  endif()
  execute_process(COMMAND ${no_randomisation} "${FUZZER}" ${options} -reload=0 "${WORK}" "${CORPUS}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} ended with ${result}")
  endif()
  return()
endif()

find_program(SETARCH_PROGRAM setarch)
function(fuzz_run_command variable name fuzzer corpus)
  set(${variable} ${CMAKE_COMMAND} -DFUZZER=${fuzzer} -DCORPUS=${corpus} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}
      -DSETARCH=${SETARCH_PROGRAM} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE} -- ${ARGN} PARENT_SCOPE)
endfunction()
