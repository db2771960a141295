# Included by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes the .deb: the Depends
# field, worked out from the two executables by dpkg-shlibdeps, which names each library's
# package and the lowest version that has every symbol they use.
#
# CPACK_DEBIAN_PACKAGE_SHLIBDEPS would run the same dpkg-shlibdeps, but it first starts
# `file` once for every file in the package to find the executables among them: for the
# library's thousands of piece images that took over ten minutes, for two answers known
# beforehand.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(QV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT QV_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to work out the "
    "package's dependencies")
endif()
# dpkg-shlibdeps wants to be in a Debian source tree; an empty control file is one.
set(qv_dir ${CPACK_QV_WORK_DIR}/shlibdeps)
file(REMOVE_RECURSE ${qv_dir})
file(MAKE_DIRECTORY ${qv_dir}/debian)
file(WRITE ${qv_dir}/debian/control "")
execute_process(COMMAND ${QV_DPKG_SHLIBDEPS} -O ${CPACK_QV_EXECUTABLES}
  WORKING_DIRECTORY ${qv_dir} RESULT_VARIABLE qv_rc OUTPUT_VARIABLE qv_out
  ERROR_VARIABLE qv_err)
file(REMOVE_RECURSE ${qv_dir})
if(NOT qv_rc EQUAL 0 OR NOT qv_out MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${qv_rc}): ${qv_err}${qv_out}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
