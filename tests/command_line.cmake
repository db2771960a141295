cmake_minimum_required(VERSION 3.25)
# The game's command line, each case with the exit status and the words it must say:
# --help and --version answer and exit, anything it can't use is refused with status 2
# before a window opens.
set(dir ${WORK_DIR}/command-line)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir}/a-folder)
file(WRITE ${dir}/locked.jpg "")
file(CHMOD ${dir}/locked.jpg PERMISSIONS OWNER_WRITE)
# args|status|what it says (stdout and stderr together)
set(cases
  "--help|0|Usage: quarvel \\[PHOTO...\\]"
  "--version|0|quarvel [0-9]+"
  "--bogus|2|unknown option --bogus"
  "-x,${dir}/locked.jpg|2|unknown option -x"
  "${dir}/missing.jpg|2|can't read .*missing.jpg: No such file"
  "${dir}/a-folder|2|can't read .*a-folder: not a file")
# Root reads any file, so the unreadable case holds only for everyone else.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
  list(APPEND cases "${dir}/locked.jpg|2|can't read .*locked.jpg: Permission denied")
endif()
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 args)
  list(GET parts 1 want_status)
  list(GET parts 2 want_words)
  string(REPLACE "," ";" args "${args}")
  execute_process(COMMAND ${QUARVEL} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE out TIMEOUT 20)
  if(NOT status STREQUAL want_status)
    message(SEND_ERROR "quarvel ${args}: exit status ${status}, expected ${want_status}\n${out}")
  elseif(NOT out MATCHES "${want_words}")
    message(SEND_ERROR "quarvel ${args}: said \"${out}\", expected \"${want_words}\"")
  endif()
endforeach()
file(REMOVE_RECURSE ${dir})
