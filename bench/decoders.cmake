# Our EGG/ALZ and ACE decoders next to the bare compression libraries on the same streams.
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
add_executable(decoders_vs_libraries ${CMAKE_CURRENT_LIST_DIR}/decoders_vs_libraries.cpp)
target_link_libraries(decoders_vs_libraries PRIVATE velmor_egg_core ace_decoder_core
  ZLIB::ZLIB BZip2::BZip2 LibLZMA::LibLZMA)
