# Settings file, language choice and translation. Included from tests/session/CMakeLists.txt.
velmor_add_test(settings_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_ini_file_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/settings_store_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/settings_keeping_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recent_archives_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/translation_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/translation_language_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/mo_catalogue_test.cpp
  LIBS velmor_settings velmor_language_names)
# The tests read the catalogues that the build compiles into <program folder>/locale.
add_dependencies(settings_tests velmor_catalogues)

# Every message of the template has an English translation.
find_program(MSGCMP msgcmp REQUIRED)
add_test(NAME translation_english_catalogue_complete
  COMMAND ${MSGCMP} ${CMAKE_SOURCE_DIR}/po/velmor/en_US.po ${CMAKE_SOURCE_DIR}/po/velmor/velmor.pot)
