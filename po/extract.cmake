# Writes the template of every text the game shows to POT: the game's own sources and
# the art tool's (the words drawn into the pictures), then the menu entry and the
# software centre's description. Shared by the refresh target and the check that the
# committed template is current, so both see exactly the same texts.
#   cmake -DSOURCE_DIR=... -DPOT=... -DXGETTEXT=... -P extract.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/tools/art/*.cpp)
list(SORT sources)
set(common --from-code=UTF-8 --package-name=Quarvel --package-version=6
  --msgid-bugs-address=https://vellmoor.example/quarvel --sort-by-file --width=90)
execute_process(
  COMMAND ${XGETTEXT} ${common} --language=C++ --keyword=_ --keyword=N_ --keyword=tr
    --keyword=tr_n:1,2 --add-comments=TRANSLATORS: -o ${POT} ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed on the sources")
endif()
# xgettext knows both by their names, the .in stripped: the entry's Name, GenericName,
# Comment and Keywords, and the metainfo's texts by the AppStream rules gettext ships.
file(GLOB desktop RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/data-src/desktop/*.desktop.in
  ${SOURCE_DIR}/data-src/desktop/*.metainfo.xml.in)
if(NOT desktop)
  message(FATAL_ERROR "no menu entry or metainfo template in data-src/desktop")
endif()
list(SORT desktop)
execute_process(COMMAND ${XGETTEXT} ${common} --add-comments=TRANSLATORS: --join-existing
    -o ${POT} ${desktop}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed on the menu entry or the metainfo")
endif()
