# Tests of UnEGG32.so, driven through its C entry points after loading it with dlopen().
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
velmor_add_test(egg_decoder_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/egg_library.cpp
    ${CMAKE_CURRENT_LIST_DIR}/egg_listing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/egg_extract_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/egg_fixture_builders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/egg_volume_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/egg_safety_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/egg_damage_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/egg_hostile_test.cpp
  LIBS velmor_common ZLIB::ZLIB BZip2::BZip2 LibLZMA::LibLZMA ${CMAKE_DL_LIBS})
target_include_directories(egg_decoder_tests PRIVATE ${CMAKE_SOURCE_DIR}/decoders/egg)
add_dependencies(egg_decoder_tests velmor_unegg32)
