# The install set, checked as a user meets it (tests/install/install_test.sh).
# Sanitizer builds are left out: outside programs would need the sanitizer
# runtime too.
if(NOT KAVREL_SANITIZE)
  add_test(NAME install_set
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_set PROPERTIES LABELS install TIMEOUT 300)
endif()
