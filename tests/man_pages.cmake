# The manual pages render without a warning from groff or man, and man-db can read the
# one-line summary `whatis` and `apropos` show:
#   cmake -DPAGES="a.6;b.1" -P man_pages.cmake
# A page that uses an unknown macro, a bad escape or a line groff can't fill fails here
# rather than in a player's terminal.
cmake_minimum_required(VERSION 3.25)
find_program(GROFF groff)
find_program(MAN man)
find_program(LEXGROG lexgrog)
if(NOT GROFF OR NOT MAN OR NOT LEXGROG)
  message("SKIPPED: groff and man-db are needed to render the manual pages")
  return()
endif()
foreach(page ${PAGES})
  execute_process(COMMAND ${GROFF} -man -ww -z ${page}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(SEND_ERROR "groff -man -ww on ${page} (${rc}):\n${out}")
  endif()
  # man formats for a terminal, where a line too long to fill shows up; its
  # warnings go to stderr, the page itself is not wanted.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -l ${page}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(SEND_ERROR "man --warnings -l ${page} (${rc}):\n${err}")
  endif()
  execute_process(COMMAND ${LEXGROG} ${page} RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES ": \"[a-z-]+ - [^\"]+\"")
    message(SEND_ERROR "lexgrog can't read the NAME line of ${page} (${rc}): ${out}")
  endif()
endforeach()
