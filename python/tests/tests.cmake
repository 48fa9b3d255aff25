# The pytest suite, a ctest test per file, with the build tree's package
# first on the path and Debian's interpreter (it has numpy and pytest).
set(KAVREL_PYTHON_TEST_ENV "PYTHONPATH=${CMAKE_CURRENT_BINARY_DIR}" "PYTHONDONTWRITEBYTECODE=1")
if(KAVREL_SANITIZE)
  # The interpreter is not built with the sanitizers, so their runtime is
  # preloaded for the extension; Python's own allocations at exit are not
  # ours to report, hence no leak check here.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(runtimes libasan.so libubsan.so)
  else()
    set(runtimes libclang_rt.asan-x86_64.so)
  endif()
  set(preload "")
  foreach(runtime ${runtimes})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND preload ${path})
  endforeach()
  list(JOIN preload ":" preload)
  # The board libraries are opened at run time by name; through the
  # sanitizer's dlopen the extension's RUNPATH is not the one searched.
  list(APPEND KAVREL_PYTHON_TEST_ENV "LD_PRELOAD=${preload}"
       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:abort_on_error=1"
       "LD_LIBRARY_PATH=$<TARGET_FILE_DIR:brdctl_revd>")
endif()

file(GLOB KAVREL_PYTHON_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.py)
foreach(test_file ${KAVREL_PYTHON_TEST_FILES})
  get_filename_component(name ${test_file} NAME_WE)
  add_test(NAME python_${name}
           COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${test_file}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(python_${name} PROPERTIES ENVIRONMENT "${KAVREL_PYTHON_TEST_ENV}" LABELS python)
endforeach()
