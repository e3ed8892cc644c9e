# Runs the scripted tool on an input file and compares its output byte for byte and its exit
# status. Variables: EMULATOR (may be empty), TOOL, INPUT, EXPECTED, STATUS, OUTPUT.
execute_process(
    COMMAND ${EMULATOR} ${TOOL}
    INPUT_FILE ${INPUT}
    OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE status)
if(NOT status STREQUAL STATUS)
    message(FATAL_ERROR "exit status ${status}, expected ${STATUS}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED}
                RESULT_VARIABLE differ)
if(differ)
    file(READ ${OUTPUT} got)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${got}")
endif()
