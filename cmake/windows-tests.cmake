# The Windows build's tests, included from tests/: the unit tests that need
# neither a child process nor the fake open API (a Linux-only server: it
# needs cpp-httplib and OpenSSL) are cross-built and run through
# CMAKE_CROSSCOMPILING_EMULATOR (wine); the end-to-end tests stay a Linux
# program that starts the .exe files built here (ORVANE_TEST_LAUNCHER).

orvane_forget_found(GTest_DIR)
find_package(GTest REQUIRED)

add_executable(orvane-mcp-testtools ${CMAKE_CURRENT_SOURCE_DIR}/e2e/testtools_main.cpp)
target_link_libraries(orvane-mcp-testtools PRIVATE orvane_server)
set_target_properties(orvane-mcp-testtools PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(ORVANE_LINUX_ONLY_TESTS
  common/http_redirect_test.cpp
  common/http_request_test.cpp
  middleware/get_access_token_test.cpp
  platform/files_test.cpp
  service/access_token_test.cpp
  service/request_test.cpp)

# The temporary-directory fixture; the rest of tests/support serves only the
# Linux-side tests.
add_library(orvane_test_support STATIC ${CMAKE_CURRENT_SOURCE_DIR}/support/temp_dir.cpp)
target_include_directories(orvane_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvane_test_support PUBLIC GTest::gtest)

function(orvane_windows_tests room)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*_test.cpp)
  foreach(skipped IN LISTS ORVANE_LINUX_ONLY_TESTS)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${skipped})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${room}_tests ${sources})
  target_include_directories(${room}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${room}_tests PRIVATE ${ARGN} orvane_test_support GTest::gtest_main)
  target_compile_definitions(${room}_tests PRIVATE
    ORVANE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  # One entry per executable: listing the cases would start wine once per case.
  add_test(NAME ${room}_tests COMMAND ${room}_tests --gtest_brief=1)
  set_tests_properties(${room}_tests PROPERTIES TIMEOUT 300)
endfunction()

orvane_windows_tests(base orvane_base)
orvane_windows_tests(platform orvane_platform)
orvane_windows_tests(mcp orvane_mcp)
orvane_windows_tests(server orvane_server)
orvane_windows_tests(config orvane_config)
orvane_windows_tests(common orvane_common)
orvane_windows_tests(model orvane_model)
orvane_windows_tests(service orvane_service)
orvane_windows_tests(middleware orvane_middleware)
orvane_windows_tests(tools orvane_tools orvane_server)
