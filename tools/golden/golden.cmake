# Runs tests/golden/screens.qvs.in in the small and the large size and compares the
# shots with the stored pictures (REFRESH=1 stores them instead). Called by the
# `golden` test and the `golden-refresh` target with SCRIPT, GOLDEN, DATA_DIR, JIGSAWS,
# SOURCE and WORK (JIGSAWS separated by commas).
#
# quarvel-script reads the data folder beside its own executable, and the browsers
# show every jigsaw there; the runner is linked into a stage whose data folder holds
# only the jigsaws every build cuts, so the pictures do not depend on the preset.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" JIGSAWS "${JIGSAWS}")
set(stage ${WORK}/stage)
set(shots ${WORK}/shots)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${stage}/data/jigsaws ${shots})
# A hard link, not a symbolic one: the runner finds its folder through /proc/self/exe,
# which resolves symbolic links back to the build's own folder.
file(CREATE_LINK ${SCRIPT} ${stage}/quarvel-script COPY_ON_ERROR)
file(GLOB parts RELATIVE ${DATA_DIR} ${DATA_DIR}/*)
list(REMOVE_ITEM parts jigsaws)
foreach(part ${parts} ${JIGSAWS})
  if(part IN_LIST JIGSAWS)
    set(part jigsaws/${part})
  endif()
  execute_process(COMMAND cp -al ${DATA_DIR}/${part} ${stage}/data/${part} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "can't stage ${DATA_DIR}/${part}")
  endif()
endforeach()

foreach(size small large)
  if(size STREQUAL "small")
    set(FULL 0)
  else()
    set(FULL 1)
  endif()
  set(SIZE ${size})
  configure_file(${SOURCE}/screens.qvs.in ${WORK}/screens_${size}.qvs @ONLY)
  execute_process(COMMAND ${stage}/quarvel-script ${WORK}/screens_${size}.qvs
    WORKING_DIRECTORY ${shots} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the golden scenario failed in the ${size} size")
  endif()
endforeach()

if(REFRESH)
  execute_process(COMMAND ${GOLDEN} ${SOURCE} ${shots} --refresh RESULT_VARIABLE rc)
else()
  execute_process(COMMAND ${GOLDEN} ${SOURCE} ${shots} RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the screens differ from tests/golden (differences in ${shots})")
endif()
