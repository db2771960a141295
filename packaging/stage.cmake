# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it has installed for the .deb,
# before it packs them.
#
# Debian keeps the commands of a package of the games section in /usr/games, which its
# PATH has, and none in /usr/bin. Only the package moves them there: `cmake --install`
# keeps bin/, since ~/.local/games is on nobody's PATH. The game finds its data from
# either, as ../share/quarvel/.
set(root ${CPACK_TEMPORARY_DIRECTORY}/usr)
file(MAKE_DIRECTORY ${root}/games)
foreach(exe quarvel quarvel-cut)
  if(NOT EXISTS ${root}/bin/${exe})
    message(FATAL_ERROR "${exe} is not where the install rules put it: ${root}/bin/")
  endif()
  file(RENAME ${root}/bin/${exe} ${root}/games/${exe})
endforeach()
file(GLOB left ${root}/bin/*)
if(left)
  message(FATAL_ERROR "usr/bin/ holds more than the two commands: ${left}")
endif()
file(REMOVE_RECURSE ${root}/bin)

# cpack strips the debugging symbols; the compiler's notes go too, as Debian's own
# packaging strips them.
find_program(QV_STRIP strip)
if(QV_STRIP)
  execute_process(COMMAND ${QV_STRIP} --remove-section=.comment --remove-section=.note
    ${root}/games/quarvel ${root}/games/quarvel-cut RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "strip failed on the executables (${rc})")
  endif()
endif()

# The lintian findings kept on purpose, with their reasons; only a package has a use for
# them, so they are not among the install rules.
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${CPACK_QV_SOURCE_DIR}/lintian-overrides ${root}/share/lintian/overrides/quarvel)
file(CHMOD ${root}/share/lintian/overrides/quarvel PERMISSIONS OWNER_READ OWNER_WRITE
  GROUP_READ WORLD_READ)
