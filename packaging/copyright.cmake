# Writes the package's machine-readable copyright file from the credits the repository
# already keeps, so a picture added to the library with its entry in CREDITS.md is in the
# copyright file too, with nothing to copy by hand:
#   cmake -DCREDITS=data-src/CREDITS.md -DFONTS=data-src/fonts -DCC_BY=packaging/CC-BY-4.0.dep5
#         -DHOMEPAGE=URL -DCONTACT="NAME <ADDRESS>" -DOUT=FILE -P copyright.cmake
# Paths in the Files fields are where the files are installed, which is what a player
# reading /usr/share/doc/quarvel/copyright can find.
cmake_minimum_required(VERSION 3.25)

# The field of a copyright file in this format whose first line matches `first`: that
# line and the indented lines under it, as they stand.
function(field_lines file first out)
  file(STRINGS ${file} lines)
  set(text "")
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "${first}")
      set(inside TRUE)
    elseif(inside AND NOT line MATCHES "^ ")
      break()
    endif()
    if(inside)
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  if(text STREQUAL "")
    message(FATAL_ERROR "${file} has no field '${first}'")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The licence paragraph named `name`: its "License:" line and the text under it.
function(licence_paragraph file name out)
  field_lines(${file} "^License: ${name}$" text)
  string(REGEX REPLACE "( \\.\n)+$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The copyright lines of the first Files paragraph, indented as a continuation.
function(copyright_lines file out)
  field_lines(${file} "^Copyright:" text)
  string(REGEX REPLACE " *\n *" "\n" text "${text}")
  string(REGEX REPLACE "^Copyright: *\n?" "" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(pictures "")
set(bsd_text "")
set(licences_used "")
# Read whole and split by hand: file(STRINGS) leaves out blank lines, which the licence
# text needs, and the attributions' semicolons would split a CMake list.
file(READ ${CREDITS} credits_text)
string(REPLACE ";" "@semicolon@" credits_text "${credits_text}")
string(REPLACE "\n" ";" credit_lines "${credits_text}")
# A trailing heading closes the last picture's entry like any other.
list(APPEND credit_lines "## end")
set(picture "")
set(in_bsd FALSE)
foreach(line IN LISTS credit_lines)
  if(line MATCHES "^## ")
    if(NOT picture STREQUAL "")
      foreach(field jigsaw author licence)
        if("${${field}}" STREQUAL "")
          message(FATAL_ERROR "${CREDITS}: ${picture} has no ${field}")
        endif()
      endforeach()
      if(licence STREQUAL "Public Domain")
        set(licence public-domain)
      endif()
      list(APPEND licences_used ${licence})
      string(APPEND pictures "\nFiles: usr/share/quarvel/jigsaws/${jigsaw}/*\n"
        "Copyright: ${author}\nLicense: ${licence}\n"
        "Comment: the jigsaw ${jigsaw}, cut from ${picture}")
      if(NOT source STREQUAL "")
        string(APPEND pictures ",\n from ${source}")
      endif()
      if(NOT attribution STREQUAL "")
        string(APPEND pictures ".\n ${attribution}")
      endif()
      string(APPEND pictures ".\n")
    endif()
    set(picture "")
    set(in_bsd FALSE)
    foreach(field jigsaw author licence source attribution)
      set(${field} "")
    endforeach()
    if(line MATCHES "^## ([A-Za-z0-9_]+\\.(jpg|png))$")
      set(picture ${CMAKE_MATCH_1})
    elseif(line MATCHES "^## BSD 3-Clause licence")
      set(in_bsd TRUE)
    endif()
  elseif(in_bsd)
    # The licence's own text, as a paragraph: blank lines become " ." lines.
    if(line STREQUAL "")
      string(APPEND bsd_text " .\n")
    else()
      string(APPEND bsd_text " ${line}\n")
    endif()
  elseif(NOT picture STREQUAL "")
    if(line MATCHES "^- jigsaw: (.+)$")
      set(jigsaw "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^- author: (.+)$")
      set(author "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^- licence: (.+)$")
      set(licence "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^- upstream source: (.+)$")
      set(source "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^- attribution: (.+)$")
      set(attribution "${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES licences_used)
foreach(l IN LISTS licences_used)
  if(NOT l MATCHES "^(public-domain|CC0-1.0|CC-BY-4.0|BSD-3-Clause)$")
    message(FATAL_ERROR "${CREDITS}: no licence text is kept here for '${l}'")
  endif()
endforeach()
string(REGEX REPLACE "^( \\.\n)+" "" bsd_text "${bsd_text}")
string(REGEX REPLACE "( \\.\n)+$" "" bsd_text "${bsd_text}")
if(bsd_text STREQUAL "")
  message(FATAL_ERROR "${CREDITS}: the BSD 3-Clause licence's text is missing")
endif()

copyright_lines(${FONTS}/LICENSE-DejaVu.txt dejavu_copyright)
copyright_lines(${FONTS}/LICENSE-Liberation.txt liberation_copyright)
licence_paragraph(${FONTS}/LICENSE-DejaVu.txt bitstream-vera vera_text)
licence_paragraph(${FONTS}/LICENSE-Liberation.txt SIL-OFL-1.1 ofl_text)
file(READ ${CC_BY} cc_by_text)

set(text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quarvel
Upstream-Contact: ${CONTACT}
Source: ${HOMEPAGE}

Files: *
Copyright: 2026 Vellmoor
License: Quarvel
Comment: the game, the jigsaw cutter, and the images, sounds and music of the data
 folder, which the game's own art tool draws and synthesises.

Files: usr/share/quarvel/fonts/Tahoma.ttf
Copyright: ${dejavu_copyright}
License: bitstream-vera
Comment: DejaVu Sans (DejaVuSans.ttf of Debian's fonts-dejavu-core), unchanged,
 under the file name the game loads.

Files: usr/share/quarvel/fonts/courbi.ttf
Copyright: ${liberation_copyright}
License: SIL-OFL-1.1
Comment: Liberation Mono Bold Italic (LiberationMono-BoldItalic.ttf of Debian's
 fonts-liberation2), unchanged, under the file name the game loads.
${pictures}
License: Quarvel
 No licence to copy, change or pass on Quarvel's own code, images, sounds and
 music has been published yet; until one is, Vellmoor keeps every right to them.

License: public-domain
 The author of the picture released it into the public domain.

License: CC0-1.0
 To the extent possible under law, the author has waived all copyright and
 related or neighbouring rights to the picture.
 .
 On Debian systems, the complete text of the CC0 1.0 Universal licence can be
 found in \"/usr/share/common-licenses/CC0-1.0\".

License: BSD-3-Clause
${bsd_text}
License: CC-BY-4.0
${cc_by_text}
${vera_text}
${ofl_text}")
string(REPLACE "@semicolon@" ";" text "${text}")
file(WRITE ${OUT} "${text}")
