# Man pages: scdoc sources in packaging/man, rendered at build time and
# installed gzip -9n compressed, as Debian ships them.
option(KAVREL_MAN_PAGES "Render and install the man pages (needs scdoc)" ON)
if(NOT KAVREL_MAN_PAGES)
  return()
endif()
find_program(KAVREL_SCDOC scdoc)
find_program(KAVREL_GZIP gzip)
if(NOT KAVREL_SCDOC OR NOT KAVREL_GZIP)
  message(FATAL_ERROR "The man pages need scdoc and gzip (apt-get install scdoc), or -DKAVREL_MAN_PAGES=OFF")
endif()

# name|section|the target the page documents ("-": always)
set(KAVREL_MAN_PAGE_LIST
  "capconsole|1|capconsole"
  "kavrel|1|kavrel"
  "kavrel-analysis|3|kavrel_analysis"
)

set(KAVREL_MAN_OUTPUTS)
foreach(row IN LISTS KAVREL_MAN_PAGE_LIST)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 section)
  list(GET row 2 documented)
  if(NOT documented STREQUAL "-" AND NOT TARGET ${documented})
    continue()
  endif()
  set(source ${KAVREL_PACKAGING_DIR}/man/${name}.${section}.scd)
  set(page ${CMAKE_BINARY_DIR}/man/${name}.${section})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${KAVREL_SCDOC} ${source} ${page}
    COMMAND ${KAVREL_GZIP} -9nf -k ${page}
    DEPENDS ${source}
    COMMENT "Man page ${name}(${section})"
    VERBATIM)
  list(APPEND KAVREL_MAN_OUTPUTS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(kavrel_man_pages ALL DEPENDS ${KAVREL_MAN_OUTPUTS})
