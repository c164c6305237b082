# Runs the device.xml generator and fails when its output differs from the
# committed file.
execute_process(COMMAND ${GENERATOR} ${ATDF_DIR} ${OUTPUT} RESULT_VARIABLE rc ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed (${rc}):\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SHIPPED} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "data/device.xml is not the generator's output; "
                      "rebuild it with the 'devicedb' target and commit it")
endif()
