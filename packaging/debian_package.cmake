# cpack -G DEB: one package "kavrel" of the whole install set under /usr.
# Its dependencies are the Debian packages of the libraries ours link
# (dpkg-shlibdeps reads them from the binaries), plus Python for the module.
set(KAVREL_DEB_NAME kavrel)
set(KAVREL_DEB_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KAVREL_DEB_NAME})
set(KAVREL_PACKAGE_MAINTAINER "KAVREL72 maintainers <maintainers@users.noreply.c-seed-ea201268.example>"
    CACHE STRING "Maintainer field of the .deb")

# Debian wants the copyright file and the changelog in the package's doc
# folder; the changelog's latest entry must be this version.
file(STRINGS ${KAVREL_PACKAGING_DIR}/changelog kavrel_changelog_head LIMIT_COUNT 1)
if(NOT kavrel_changelog_head MATCHES "^${KAVREL_DEB_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${kavrel_changelog_head}', "
                      "not an entry for ${KAVREL_DEB_NAME} ${PROJECT_VERSION}")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${KAVREL_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${KAVREL_PACKAGING_DIR}/changelog
  VERBATIM)
add_custom_target(kavrel_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${KAVREL_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${KAVREL_DEB_DOCDIR})

set(CPACK_PACKAGE_NAME ${KAVREL_DEB_NAME})
set(CPACK_PACKAGE_VENDOR "KAVREL72 maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "host software for the KAVREL72 data-converter board")
set(CPACK_PACKAGE_CONTACT "${KAVREL_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${KAVREL_DEB_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KAVREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description; the synopsis is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Board libraries for both KAVREL72 board revisions, the FX3 access library,
the console capture tool capconsole, the everyday command-line tool kavrel
(captures, converter metrics, playback, eye scans, FPGA and firmware loads),
the converter analysis library, the Python module kavrel, and virtual boards
that answer as a real one does, for work without hardware.

Includes the C headers, pkg-config and CMake package files, man pages, and
udev rules that give the logged-in user access to the board.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(KAVREL_DEB_DEPENDS)
if(TARGET _kavrel)
  list(APPEND KAVREL_DEB_DEPENDS python3 python3-numpy)
endif()
list(JOIN KAVREL_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
# The libraries go into the linker cache through dpkg's ldconfig trigger; the
# maintainer scripts re-apply the udev rules to boards already plugged in.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${KAVREL_PACKAGING_DIR}/debian/triggers ${KAVREL_PACKAGING_DIR}/debian/postinst ${KAVREL_PACKAGING_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
