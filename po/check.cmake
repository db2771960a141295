# Fails when a language's catalogue is not whole or the template is stale: every
# message translated and none fuzzy (msgfmt --check --statistics), and the template
# holding exactly the texts the sources mark now.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DXGETTEXT=... -DMSGFMT=... -DMSGCMP=... -P check.cmake
set(po ${SOURCE_DIR}/po)
set(failed "")
file(STRINGS ${po}/LINGUAS languages REGEX "^[^#]")
if(NOT languages)
  message(FATAL_ERROR "po/LINGUAS names no language")
endif()
foreach(l ${languages})
  execute_process(COMMAND ${MSGFMT} --check --statistics -o ${WORK_DIR}/${l}.mo ${po}/${l}.po
    RESULT_VARIABLE status ERROR_VARIABLE stats OUTPUT_VARIABLE stats_out)
  string(STRIP "${stats}${stats_out}" stats)
  message(STATUS "${l}.po: ${stats}")
  if(NOT status EQUAL 0)
    list(APPEND failed "${l}.po does not compile: ${stats}")
  elseif(stats MATCHES "fuzzy|untranslated")
    list(APPEND failed "${l}.po is not whole: ${stats}")
  endif()
endforeach()
set(fresh ${WORK_DIR}/fresh.pot)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPOT=${fresh}
  -DXGETTEXT=${XGETTEXT} -P ${po}/extract.cmake RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  list(APPEND failed "the template could not be made from the sources")
else()
  # Each way round: a text in the sources missing from the template, and a text in the
  # template no source marks any more.
  execute_process(COMMAND ${MSGCMP} --use-untranslated ${po}/quarvel.pot ${fresh}
    RESULT_VARIABLE missing ERROR_VARIABLE missing_why)
  if(NOT missing EQUAL 0)
    list(APPEND failed "po/quarvel.pot lacks texts the sources mark (run the po-update target):\n${missing_why}")
  endif()
  execute_process(COMMAND ${MSGCMP} --use-untranslated ${fresh} ${po}/quarvel.pot
    RESULT_VARIABLE stale ERROR_VARIABLE stale_why)
  if(NOT stale EQUAL 0)
    list(APPEND failed "po/quarvel.pot holds texts no source marks (run the po-update target):\n${stale_why}")
  endif()
endif()
if(failed)
  list(JOIN failed "\n" why)
  message(FATAL_ERROR "${why}")
endif()
