# The install set: headers, versioned shared libraries with their pkg-config
# and CMake package files, the programs, the Python module, udev rules, man
# pages, and the .deb made from the same set. Included once, at the end of the
# top-level CMakeLists.txt, so every target it installs already exists; a
# target this build does not define is left out.

# The documented layout is P/lib (P/lib/pkgconfig, the programs' $ORIGIN/../lib, the
# Python module under P/lib/python3), so the default is lib whatever the
# distribution would pick; everything below follows a libdir given on the
# command line.
set(CMAKE_INSTALL_LIBDIR lib CACHE PATH "Object code libraries (lib)")
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KAVREL_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KAVREL_PYTHON_INSTALL_DIR lib/python3/dist-packages CACHE PATH
    "Folder the Python package kavrel is installed into")
set(KAVREL_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kavrel)
set(KAVREL_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(KAVREL_UDEV_INSTALL_DIR lib/udev/rules.d)

# $ORIGIN-relative search path from an install folder to the libraries.
function(kavrel_origin_path out from_dir)
  file(RELATIVE_PATH up /${from_dir} /${CMAKE_INSTALL_LIBDIR})
  string(REGEX REPLACE "/$" "" up "${up}")
  if(up STREQUAL "")
    set(${out} "$ORIGIN" PARENT_SCOPE)
  else()
    set(${out} "$ORIGIN/${up}" PARENT_SCOPE)
  endif()
endfunction()
kavrel_origin_path(KAVREL_LIBRARY_RUNPATH ${CMAKE_INSTALL_LIBDIR})
kavrel_origin_path(KAVREL_PROGRAM_RUNPATH ${CMAKE_INSTALL_BINDIR})
kavrel_origin_path(KAVREL_PYTHON_RUNPATH ${KAVREL_PYTHON_INSTALL_DIR}/kavrel)

# The targets' include folders and third-party links point into the source
# and build trees; the installed targets get the installed headers instead,
# and third-party libraries stay private to our shared libraries (no
# installed header includes theirs).
function(kavrel_build_only_interface target)
  get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    set(wrapped)
    foreach(dir IN LISTS dirs)
      list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
  endif()
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  if(links)
    set(kept)
    foreach(link IN LISTS links)
      if(link MATCHES "^PkgConfig::|^nlohmann_json::")
        list(APPEND kept "$<BUILD_INTERFACE:${link}>")
      else()
        list(APPEND kept "${link}")
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${kept}")
  endif()
endfunction()

# Shared libraries: target, name in the CMake package (Kavrel::<name>), and
# pkg-config module ("-" for none) with its description.
set(KAVREL_LIBRARIES
  "brdctl_revd|brdctl_revd|kavrel-brdctl-revd|Board library of the revision-D KAVREL72 board"
  "brdctl_early|brdctl_early|kavrel-brdctl-early|Board library of the earlier KAVREL72 board revision"
  "hostlink|hostlink|kavrel-hostlink|FX3 access library of the KAVREL72 board"
  "kavrel_emu|emu|kavrel-emu|Virtual KAVREL72 boards that answer as a real board does"
  "kavrel_analysis|analysis|kavrel-analysis|Converter metrics, tones, capture files and pictures for KAVREL72 captures"
  "kavrel_usb|usb|-|USB access layer of the KAVREL72 libraries"
  "kavrel_ftdi|ftdi|-|FTDI bridge layer of the KAVREL72 libraries"
)

# Third-party libraries each one uses inside, for static links and for the
# record (the shared libraries name them themselves).
set(KAVREL_PRIVATE_LIBS_brdctl_revd "-lusb-1.0 -lftdi1")
set(KAVREL_PRIVATE_LIBS_brdctl_early "-lftdi1 -lusb-1.0")
set(KAVREL_PRIVATE_LIBS_hostlink "-lusb-1.0")
set(KAVREL_PRIVATE_LIBS_kavrel_emu "")
set(KAVREL_PRIVATE_LIBS_kavrel_analysis "-lfftw3 -lcairo -lpthread")

file(RELATIVE_PATH KAVREL_PC_TO_PREFIX /${KAVREL_PKGCONFIG_INSTALL_DIR} /)
string(REGEX REPLACE "/$" "" KAVREL_PC_TO_PREFIX "${KAVREL_PC_TO_PREFIX}")

set(KAVREL_EXPORTED_NAMES)
foreach(row IN LISTS KAVREL_LIBRARIES)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 target)
  list(GET row 1 export_name)
  list(GET row 2 pc_name)
  list(GET row 3 description)
  if(NOT TARGET ${target})
    continue()
  endif()
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${export_name}
    INSTALL_RPATH "${KAVREL_LIBRARY_RUNPATH}")
  kavrel_build_only_interface(${target})
  install(TARGETS ${target} EXPORT KavrelTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
)
  list(APPEND KAVREL_EXPORTED_NAMES ${export_name})

  if(NOT pc_name STREQUAL "-")
    set(KAVREL_PC_NAME ${pc_name})
    set(KAVREL_PC_DESCRIPTION ${description})
    set(KAVREL_PC_LIBRARY ${target})
    set(KAVREL_PC_PRIVATE_LIBS "${KAVREL_PRIVATE_LIBS_${target}}")
    configure_file(${KAVREL_PACKAGING_DIR}/kavrel.pc.in ${CMAKE_BINARY_DIR}/packaging/${pc_name}.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/${pc_name}.pc DESTINATION ${KAVREL_PKGCONFIG_INSTALL_DIR})
  endif()
endforeach()

# A header whose library this build leaves out stays out too.
set(KAVREL_HEADER_EXCLUDES)
foreach(pair "kavrel_emu|emu.h" "kavrel_analysis|analysis.h")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 target)
  list(GET pair 1 header)
  if(NOT TARGET ${target})
    list(APPEND KAVREL_HEADER_EXCLUDES PATTERN ${header} EXCLUDE)
  endif()
endforeach()
install(DIRECTORY ${KAVREL_INCLUDE_DIR}/kavrel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" ${KAVREL_HEADER_EXCLUDES})

# Programs.
foreach(program capconsole kavrel)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "${KAVREL_PROGRAM_RUNPATH}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The Python package: kavrel/__init__.py and the extension beside it.
if(TARGET _kavrel)
  set_target_properties(_kavrel PROPERTIES INSTALL_RPATH "${KAVREL_PYTHON_RUNPATH}")
  install(TARGETS _kavrel LIBRARY DESTINATION ${KAVREL_PYTHON_INSTALL_DIR}/kavrel)
  install(DIRECTORY ${KAVREL_SOURCE_DIR}/python/kavrel DESTINATION ${KAVREL_PYTHON_INSTALL_DIR}
    FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
endif()

# CMake package, found from its own folder wherever the prefix lands.
install(EXPORT KavrelTargets NAMESPACE Kavrel:: DESTINATION ${KAVREL_CMAKE_INSTALL_DIR})
configure_package_config_file(${KAVREL_PACKAGING_DIR}/KavrelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/KavrelConfig.cmake
  INSTALL_DESTINATION ${KAVREL_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/KavrelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/KavrelConfig.cmake ${CMAKE_BINARY_DIR}/packaging/KavrelConfigVersion.cmake
  DESTINATION ${KAVREL_CMAKE_INSTALL_DIR})

install(FILES ${KAVREL_PACKAGING_DIR}/70-kavrel.rules DESTINATION ${KAVREL_UDEV_INSTALL_DIR})

# What this build installs beyond the board libraries, for the install test.
set(KAVREL_INSTALL_PIECES)
foreach(target kavrel_emu kavrel_analysis kavrel _kavrel)
  if(TARGET ${target})
    string(APPEND KAVREL_INSTALL_PIECES "${target}\n")
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/install_pieces ${KAVREL_INSTALL_PIECES})

include(${KAVREL_PACKAGING_DIR}/man_pages.cmake)
include(${KAVREL_PACKAGING_DIR}/debian_package.cmake)
