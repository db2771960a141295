# Installs the build into a fresh prefix, checks the Linux layout, and runs the
# installed game to the table: an install rule that is missing fails here.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPREFIX=... -DVERSION=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

set(app io.github.vellmoor.Quarvel)
set(expected
  bin/quarvel bin/quarvel-cut
  share/quarvel/jigsaws/0000kelpo/pieces.txt share/quarvel/jigsaws/9995market1/tn.png
  share/quarvel/images/pointer.bmp share/quarvel/fonts/Tahoma.ttf share/quarvel/sounds/music.ogg
  share/applications/${app}.desktop share/metainfo/${app}.metainfo.xml
  share/icons/hicolor/scalable/apps/${app}.svg
  share/man/man6/quarvel.6.gz share/man/man1/quarvel-cut.1.gz
  share/doc/quarvel/copyright)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${app}.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install lacks ${f}")
  endif()
endforeach()

# The installed game, in a home of its own, from bin/ with its data in ../share/quarvel/.
file(MAKE_DIRECTORY ${PREFIX}/home)
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${PREFIX}/home --unset=XDG_DATA_HOME
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ${PREFIX}/bin/quarvel --check
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "at the table with 0000kelpo.*data from ${PREFIX}/bin/../share/quarvel/")
  message(FATAL_ERROR "the installed game did not reach the table (${rc}): ${out}${err}")
endif()
message(STATUS "${out}")

# The desktop's own checkers, where they are installed.
find_program(DESKTOP_VALIDATE desktop-file-validate)
if(DESKTOP_VALIDATE)
  execute_process(COMMAND ${DESKTOP_VALIDATE} ${PREFIX}/share/applications/${app}.desktop
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
else()
  message(STATUS "desktop-file-validate is not installed: the desktop entry was not checked")
endif()
# The desktop entry names the icon the install put in place.
file(STRINGS ${PREFIX}/share/applications/${app}.desktop icon_line REGEX "^Icon=")
if(NOT icon_line STREQUAL "Icon=${app}")
  message(FATAL_ERROR "the desktop entry's ${icon_line} is not the installed icon ${app}")
endif()

# The newest release the metainfo names is this version; a version raised without its
# release entry would show the software centres the old one.
file(READ ${PREFIX}/share/metainfo/${app}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "the metainfo lists no release")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the metainfo's newest release is ${CMAKE_MATCH_1}, the game is ${VERSION}")
endif()

find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  # Pedantic, so that every hint shows; the one kept is the capital Q of the id, which
  # the desktop entry's, the icons' and the metainfo's file names all carry.
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --no-color
    ${PREFIX}/share/metainfo/${app}.metainfo.xml
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "P: ${app}:[0-9]+: cid-contains-uppercase-letter ${app}\n" "" rest "${out}")
  if(NOT rc EQUAL 0 OR rest MATCHES "(^|\n)[EWIP]: ")
    message(FATAL_ERROR "appstreamcli validate: ${out}")
  endif()
else()
  message(STATUS "appstreamcli is not installed: the metainfo file was not checked")
endif()

# The installed entry and metainfo are the translated ones, in every language.
set(DESKTOP ${PREFIX}/share/applications/${app}.desktop)
set(METAINFO ${PREFIX}/share/metainfo/${app}.metainfo.xml)
set(LINGUAS ${SOURCE_DIR}/po/LINGUAS)
include(${CMAKE_CURRENT_LIST_DIR}/desktop_check.cmake)
file(REMOVE_RECURSE ${PREFIX})
