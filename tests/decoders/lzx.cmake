# Tests of Unlzx.wcx: the library is loaded by path from the program folder, as the WCX
# adapter loads it, and driven through its entry points only.
velmor_add_test(lzx_decoder_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lzx_listing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lzx_extract_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lzx_damage_test.cpp
  LIBS ${CMAKE_DL_LIBS})
target_include_directories(lzx_decoder_tests PRIVATE ${VELMOR_ROOT_decoder_tests})
add_dependencies(lzx_decoder_tests Unlzx)
