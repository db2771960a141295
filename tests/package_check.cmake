# Makes the Debian package with cpack and checks what a player installing it gets: the
# control fields, every file the desktop needs, owners and modes, stripped executables,
# a copyright entry for every jigsaw shipped, the game run to its table from the
# unpacked tree, and lintian with nothing but the findings kept on purpose.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DVERSION=... -P package_check.cmake
cmake_minimum_required(VERSION 3.25)
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG dpkg)
# The cpack beside the cmake running this, of the same version as the build's.
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
set(CPACK ${cmake_bin}/cpack)
if(NOT DPKG_DEB OR NOT DPKG)
  message("SKIPPED: dpkg-deb is needed to make and read a Debian package")
  return()
endif()

set(out ${WORK_DIR}/package)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${out}
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
execute_process(COMMAND ${DPKG} --print-architecture OUTPUT_VARIABLE arch
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${out}/quarvel_${VERSION}_${arch}.deb)
if(NOT rc EQUAL 0 OR NOT EXISTS ${deb})
  message(FATAL_ERROR "cpack did not make ${deb} (${rc}):\n${log}")
endif()

# ---------------------------------------------------------------- control fields
# field|what its value must match
set(fields
  "Package|^quarvel$"
  "Version|^${VERSION}$"
  "Architecture|^${arch}$"
  "Section|^games$"
  "Priority|^optional$"
  "Maintainer|^[^<]+ <[^@ ]+@[^> ]+>$"
  "Homepage|^https://"
  "Depends|libc6 \\(>= .*libsdl2-2.0-0 \\(>= .*libsdl2-mixer-2.0-0.*libsdl2-ttf-2.0-0"
  "Description|^jigsaw puzzle game\n Quarvel is ")
foreach(f ${fields})
  string(REPLACE "|" ";" parts "${f}")
  list(GET parts 0 name)
  list(GET parts 1 want)
  execute_process(COMMAND ${DPKG_DEB} --field ${deb} ${name} OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value MATCHES "${want}")
    message(SEND_ERROR "the package's ${name} is \"${value}\", expected to match \"${want}\"")
  endif()
endforeach()

# ---------------------------------------------------------------- contents
execute_process(COMMAND ${DPKG_DEB} --contents ${deb} OUTPUT_VARIABLE contents
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb --contents failed on ${deb}")
endif()
set(app io.github.vellmoor.Quarvel)
set(wanted
  usr/games/quarvel usr/games/quarvel-cut
  usr/share/man/man6/quarvel.6.gz usr/share/man/man1/quarvel-cut.1.gz
  usr/share/applications/${app}.desktop usr/share/metainfo/${app}.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/${app}.svg
  usr/share/doc/quarvel/copyright usr/share/doc/quarvel/changelog.gz
  usr/share/lintian/overrides/quarvel
  usr/share/quarvel/jigsaws/0000kelpo/pieces.txt usr/share/quarvel/fonts/Tahoma.ttf
  usr/share/quarvel/images/pointer.bmp usr/share/quarvel/sounds/music.ogg)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND wanted usr/share/icons/hicolor/${size}x${size}/apps/${app}.png)
endforeach()
string(REPLACE "\n" ";" entries "${contents}")
set(paths "")
set(jigsaws "")
foreach(e ${entries})
  # "-rw-r--r-- root/root 1234 2026-01-01 12:00 ./usr/..."
  if(NOT e MATCHES "^([-dl][-rwxsStT]+) ([^ ]+) +[0-9]+ [0-9-]+ [0-9:]+ \\./(.*)$")
    message(SEND_ERROR "unexpected line in the package's contents: ${e}")
    continue()
  endif()
  set(mode ${CMAKE_MATCH_1})
  set(owner ${CMAKE_MATCH_2})
  set(path ${CMAKE_MATCH_3})
  string(REGEX REPLACE "/$" "" path "${path}")
  list(APPEND paths "${path}")
  if(NOT owner STREQUAL "root/root")
    message(SEND_ERROR "${path} belongs to ${owner}, not root/root")
  endif()
  if(NOT path MATCHES "^usr(/|$)" OR path MATCHES "^usr/local(/|$)")
    message(SEND_ERROR "${path} lies outside /usr, or in /usr/local, which is the admin's")
  endif()
  if(path MATCHES "^usr/games/")
    set(want_mode "-rwxr-xr-x")
  elseif(mode MATCHES "^d")
    set(want_mode "drwxr-xr-x")
  else()
    set(want_mode "-rw-r--r--")
  endif()
  if(NOT mode STREQUAL want_mode)
    message(SEND_ERROR "${path} has mode ${mode}, expected ${want_mode}")
  endif()
  if(path MATCHES "^usr/share/quarvel/jigsaws/([^/]+)$")
    list(APPEND jigsaws ${CMAKE_MATCH_1})
  endif()
endforeach()
foreach(w ${wanted})
  if(NOT w IN_LIST paths)
    message(SEND_ERROR "the package lacks /${w}")
  endif()
endforeach()

# ---------------------------------------------------------------- the files themselves
set(tree ${out}/tree)
execute_process(COMMAND ${DPKG_DEB} -x ${deb} ${tree} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb -x failed on ${deb}")
endif()
find_program(READELF readelf)
if(READELF)
  foreach(exe quarvel quarvel-cut)
    execute_process(COMMAND ${READELF} -S -W ${tree}/usr/games/${exe} OUTPUT_VARIABLE sections)
    if(sections MATCHES "\\.symtab|\\.debug_|\\.comment")
      message(SEND_ERROR "/usr/games/${exe} is not stripped")
    endif()
  endforeach()
endif()
file(READ ${tree}/usr/share/doc/quarvel/copyright copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
  message(SEND_ERROR "the copyright file is not in Debian's machine-readable format")
endif()
foreach(j ${jigsaws})
  if(NOT copyright MATCHES "\nFiles: usr/share/quarvel/jigsaws/${j}/\\*\nCopyright: [^\n]+\nLicense: ")
    message(SEND_ERROR "the copyright file has no entry for the jigsaw ${j}")
  endif()
endforeach()
list(LENGTH jigsaws n)
if(n EQUAL 0)
  message(SEND_ERROR "the package holds no jigsaws")
endif()

# The menu entry and the metainfo a player gets carry every language's texts.
set(DESKTOP ${tree}/usr/share/applications/${app}.desktop)
set(METAINFO ${tree}/usr/share/metainfo/${app}.metainfo.xml)
set(LINGUAS ${SOURCE_DIR}/po/LINGUAS)
include(${CMAKE_CURRENT_LIST_DIR}/desktop_check.cmake)

# The changelog's newest entry is this version, as the metainfo's newest release is.
file(STRINGS ${SOURCE_DIR}/packaging/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^quarvel \\(${VERSION}\\) ")
  message(SEND_ERROR "packaging/changelog begins \"${top}\", not with version ${VERSION}")
endif()

# The game says the version the package carries: core.h keeps its own copy of it.
execute_process(COMMAND ${tree}/usr/games/quarvel --version OUTPUT_VARIABLE said
  ERROR_VARIABLE said TIMEOUT 20)
if(NOT said STREQUAL "quarvel ${VERSION}\n")
  message(SEND_ERROR "quarvel --version says \"${said}\"; the package is version ${VERSION}")
endif()

# The unpacked game, from usr/games/ with its data in ../share/quarvel/, as installed.
file(MAKE_DIRECTORY ${out}/home)
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${out}/home --unset=XDG_DATA_HOME
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ${tree}/usr/games/quarvel --check
  RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT said MATCHES "at the table with 0000kelpo.*data from ${tree}/usr/games/../share/quarvel/")
  message(SEND_ERROR "the packaged game did not reach the table (${rc}): ${said}")
endif()

# ---------------------------------------------------------------- lintian
find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${deb}
    RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "lintian (${rc}):\n${said}")
  endif()
else()
  message(STATUS "lintian is not installed: the package was not checked against policy")
endif()
file(REMOVE_RECURSE ${tree} ${out}/home)
