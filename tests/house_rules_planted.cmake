cmake_minimum_required(VERSION 3.25)
# The layer rule must catch what it is for: a copy of src/ with one upward include
# planted in a low layer must fail the house rules, naming the file.
set(copy ${WORK_DIR}/planted)
file(REMOVE_RECURSE ${copy})
file(COPY ${SOURCE_DIR}/src DESTINATION ${copy})
file(APPEND ${copy}/src/puzzle/puzzle.h "#include \"ui/ui.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${copy} -P ${SOURCE_DIR}/tests/house_rules.cmake
  RESULT_VARIABLE status ERROR_VARIABLE out)
file(REMOVE_RECURSE ${copy})
string(REGEX REPLACE "[ \t\n]+" " " out "${out}")  # CMake wraps its messages anywhere
if(status EQUAL 0)
  message(FATAL_ERROR "an include of ui/ from puzzle/ passed the house rules")
endif()
if(NOT out MATCHES "src/puzzle/puzzle.h: puzzle/ may include only from platform;core;cut;puzzle, not ui/")
  message(FATAL_ERROR "the planted include failed for another reason:\n${out}")
endif()
