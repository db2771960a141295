# House rules a compiler can't see, run as a test:
# - shared globals are declared (extern) in their subsystem's header, never in a .cpp;
# - only src/platform/ includes SDL, so the headless backend runs all game code.
file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/tools/*.cpp)
foreach(f ${sources})
  file(STRINGS ${f} externs REGEX "^[ \t]*extern[ \t]+[^\" \t]")
  if(externs)
    message(SEND_ERROR "${f}: declare shared globals in the subsystem's header: ${externs}")
  endif()
endforeach()
file(GLOB_RECURSE game ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
foreach(f ${game})
  if(NOT f MATCHES "/src/platform/")
    file(STRINGS ${f} sdl REGEX "#[ \t]*include[ \t]*[<\"]SDL")
    if(sdl)
      message(SEND_ERROR "${f}: only src/platform/ includes SDL")
    endif()
  endif()
endforeach()
