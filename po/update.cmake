# The target po-update: the template from the sources afresh, and each language's
# catalogue merged with it, so new texts show as untranslated and changed ones as fuzzy.
#   cmake -DSOURCE_DIR=... -DXGETTEXT=... -DMSGMERGE=... -P update.cmake
set(po ${SOURCE_DIR}/po)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPOT=${po}/quarvel.pot
  -DXGETTEXT=${XGETTEXT} -P ${po}/extract.cmake RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the template could not be made")
endif()
# The date xgettext stamps would change the template at every refresh; it says nothing
# that git does not.
file(READ ${po}/quarvel.pot text)
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" text "${text}")
file(WRITE ${po}/quarvel.pot "${text}")
file(STRINGS ${po}/LINGUAS languages REGEX "^[^#]")
foreach(l ${languages})
  execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --previous --width=90
    ${po}/${l}.po ${po}/quarvel.pot RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "msgmerge failed on ${l}.po")
  endif()
endforeach()
