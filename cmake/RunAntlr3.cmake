# Runs the ANTLR3 tool on one grammar (cmake -P, with ANTLR3, GRAMMAR, LIB_DIR, OUTPUT_DIR and WORKING_DIR set).
# The tool prints a template warning ("warning(24)") per generated construct that says nothing about the grammar:
# those lines are dropped, every other line is shown, and a failure of the tool fails the build.
execute_process(
  COMMAND ${ANTLR3} -fo ${OUTPUT_DIR} -lib ${LIB_DIR} ${GRAMMAR}
  WORKING_DIRECTORY ${WORKING_DIR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(REGEX REPLACE "warning\\(24\\):[^\n]*\n?" "" output "${output}")
string(STRIP "${output}" output)
if(output)
  message("${output}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "antlr3 failed on ${GRAMMAR} (${result})")
endif()
