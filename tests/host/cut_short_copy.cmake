# Writes the first half of a file, as a copy interrupted half way leaves it: cmake -DINPUT=FILE
# -DOUTPUT=FILE -P cut_short_copy.cmake
file(SIZE "${INPUT}" size)
math(EXPR half "${size} / 2")
execute_process(COMMAND head -c ${half} "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not copy half of ${INPUT} to ${OUTPUT}: ${status}")
endif()
