kavrel_test(capconsole_settings_test SOURCES capconsole/settings_test.cpp LIBS capconsole_run)
# Runs the built program as a host would, in a process of its own.
kavrel_test(capconsole_run_test SOURCES capconsole/console_run_test.cpp
  LIBS capconsole_run hostlink kavrel_emu)
target_compile_definitions(capconsole_run_test
  PRIVATE KAVREL_CAPCONSOLE="$<TARGET_FILE:capconsole>" KAVREL_VERSION="${PROJECT_VERSION}")
add_dependencies(capconsole_run_test capconsole)
