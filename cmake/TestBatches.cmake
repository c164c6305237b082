# Included by ctest (TEST_INCLUDE_FILES) for one test executable: lists its
# cases and adds one ctest test per batch of them, run by tests/run_batch.py,
# which reports every case by name. Set by the including file:
#   LB_NAME      executable's name, the prefix of the batch names
#   LB_EXE       the executable
#   LB_LAUNCHER  command put in front of it (env with the sanitizer options)
#   LB_RUNNER    python3 and tests/run_batch.py
#   LB_BATCH     at most this many cases per batch
#   LB_RESULTS   file the runner appends each case's result and time to
#   LB_SERIAL    TRUE: the batches run alone
#   LB_TIMEOUT   ctest's time limit of one batch
#   LB_CASE_TIMEOUT  the runner's time limit of one case

execute_process(COMMAND /usr/bin/env ASAN_OPTIONS=detect_leaks=0 "${LB_EXE}" --gtest_list_tests
                OUTPUT_VARIABLE _listing RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  add_test(${LB_NAME}_NOT_LISTED /bin/sh -c "echo 'cannot list the cases of ${LB_EXE}: ${_rc}'; exit 1")
  return()
endif()

# --gtest_list_tests prints "Suite." lines and indented "  case  # comment"
# lines; semicolons never appear in our names.
string(REPLACE "\n" ";" _lines "${_listing}")
set(_cases "")
set(_suite "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #]+)\\.")
    set(_suite "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^  ([^ #]+)")
    set(_case "${_suite}.${CMAKE_MATCH_1}")
    # disabled cases run only when asked for by hand
    if(NOT _case MATCHES "(^|[./])DISABLED_")
      list(APPEND _cases "${_case}")
    endif()
  endif()
endforeach()

list(LENGTH _cases _count)
if(_count EQUAL 0)
  return()
endif()
math(EXPR _batches "(${_count} + ${LB_BATCH} - 1) / ${LB_BATCH}")
math(EXPR _last "${_batches} - 1")
foreach(_b RANGE ${_last})
  math(EXPR _from "${_b} * ${LB_BATCH}")
  list(SUBLIST _cases ${_from} ${LB_BATCH} _batch)
  string(REPLACE ";" ":" _filter "${_batch}")
  math(EXPR _n "${_b} + 1")
  set(_test "${LB_NAME}[${_n}/${_batches}]")
  add_test("${_test}" ${LB_RUNNER} --cases "${_filter}" --case-timeout ${LB_CASE_TIMEOUT}
           --results "${LB_RESULTS}" -- ${LB_LAUNCHER} "${LB_EXE}")
  set_tests_properties("${_test}" PROPERTIES TIMEOUT ${LB_TIMEOUT})
  if(LB_SERIAL)
    set_tests_properties("${_test}" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
