# Tests of UNACEV2.so, the ACE decoder library: loaded with dlopen() by path and driven
# through its C entry points with the records and callbacks the ACE adapter uses.
velmor_add_test(ace_decoder_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/decoders/ace_harness.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/decoders/ace_listing_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/decoders/ace_extract_test.cpp
  LIBS ${CMAKE_DL_LIBS})
target_include_directories(ace_decoder_tests PRIVATE ${VELMOR_ROOT_decoder_tests})
add_dependencies(ace_decoder_tests ace_decoder)
