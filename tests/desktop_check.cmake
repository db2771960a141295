# Every language in po/LINGUAS has its own menu entry texts and software-centre
# description in the files the install ships. msgfmt leaves out a text whose translation
# is missing or fuzzy, silently, and installing the templates instead of the translated
# files would lose them all; either shows up here as a language without its line.
#   cmake -DDESKTOP=... -DMETAINFO=... -DLINGUAS=... -P desktop_check.cmake
# or include()d with those set; each fault is a SEND_ERROR, so all of them show at once.
file(STRINGS ${LINGUAS} qv_languages REGEX "^[^#]")
if(NOT qv_languages)
  message(SEND_ERROR "${LINGUAS} names no language")
endif()

# Read whole, not by lines: a list of lines would split the keywords at their semicolons.
file(READ ${DESKTOP} qv_entry)
foreach(key Name GenericName Comment Keywords)
  foreach(l "" ${qv_languages})
    if(l STREQUAL "")
      set(field "${key}")
      set(pattern "${key}")
    else()
      set(field "${key}[${l}]")
      set(pattern "${key}\\[${l}\\]")
    endif()
    if(NOT qv_entry MATCHES "(^|\n)${pattern}=([^\n]+)")
      message(SEND_ERROR "${DESKTOP} lacks ${field}=")
    elseif(key STREQUAL "Keywords" AND NOT CMAKE_MATCH_2 MATCHES ";$")
      # A list without its closing semicolon is one the menu may read as a single word.
      message(SEND_ERROR "${DESKTOP}: ${field}= does not end with a semicolon")
    endif()
  endforeach()
endforeach()

# The metainfo: the summary, and as many paragraphs and keywords in each language as
# in English, the release notes' paragraphs among them.
file(READ ${METAINFO} qv_meta)
foreach(tag p keyword)
  string(REGEX MATCHALL "<${tag}>" english "${qv_meta}")
  list(LENGTH english n_english)
  if(n_english EQUAL 0)
    message(SEND_ERROR "${METAINFO} has no <${tag}> in English")
  endif()
  foreach(l ${qv_languages})
    string(REGEX MATCHALL "<${tag} xml:lang=\"${l}\">" translated "${qv_meta}")
    list(LENGTH translated n)
    if(NOT n EQUAL n_english)
      message(SEND_ERROR "${METAINFO} has ${n} <${tag}> in ${l}, ${n_english} in English")
    endif()
  endforeach()
endforeach()
foreach(l ${qv_languages})
  if(NOT qv_meta MATCHES "<summary xml:lang=\"${l}\">[^<]+</summary>")
    message(SEND_ERROR "${METAINFO} lacks the summary in ${l}")
  endif()
endforeach()
