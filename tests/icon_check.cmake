# The scalable icon looks like the bitmaps the art tool draws: rendered at their sizes,
# at most 1% of its pixels may be more than 10% off theirs. A change to one drawing and
# not the other shows here.
#   cmake -DSVG=... -DICONS=.../hicolor -DWORK_DIR=... -P icon_check.cmake
cmake_minimum_required(VERSION 3.25)
find_program(RSVG_CONVERT rsvg-convert)
find_program(COMPARE compare)
if(NOT RSVG_CONVERT OR NOT COMPARE)
  message("SKIPPED: rsvg-convert (librsvg2-bin) and ImageMagick's compare are needed")
  return()
endif()
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(size 16 64 256)
  set(png ${WORK_DIR}/scalable-${size}.png)
  execute_process(COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${SVG} -o ${png}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rsvg-convert can't render ${SVG} (${rc}): ${err}")
  endif()
  # compare writes the count of differing pixels to stderr, and exits 1 when there are any.
  execute_process(COMMAND ${COMPARE} -metric AE -fuzz 10% ${png}
    ${ICONS}/${size}x${size}/apps/io.github.vellmoor.Quarvel.png null:
    ERROR_VARIABLE differ)
  math(EXPR allowed "${size} * ${size} / 100")
  if(NOT differ MATCHES "^[0-9]+$" OR differ GREATER allowed)
    message(SEND_ERROR "at ${size} px the scalable icon differs from the bitmap in "
      "${differ} pixels, more than ${allowed}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
