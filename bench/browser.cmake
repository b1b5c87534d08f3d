# The browser's tree building, folder listing and sorting on a synthetic 100,000-entry list.
add_executable(browser_bench ${CMAKE_CURRENT_LIST_DIR}/browser_bench.cpp)
target_link_libraries(browser_bench PRIVATE velmor_browser benchmark::benchmark)
