# Helpers that keep every folder's CMakeLists.txt to a few lines.

# qp_library(<target> SOURCES ... [DEPENDS ...]): one library per folder.
function(qp_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
endfunction()

# Leak suppressions for the system libraries Qt loads; every test's environment carries them.
set(QP_LSAN_ENV "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")

# A command that runs every test program (valgrind for the memory check); none by default.
set(QP_TEST_LAUNCHER "" CACHE STRING "Command list that ctest runs each test program under")

# qp_test(<name> SOURCES ... [DEPENDS ...]): one GoogleTest program, run by ctest.
# Tests run with the offscreen Qt platform and private settings and cache folders.
function(qp_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} qp_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QP_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  add_test(NAME ${name} COMMAND ${QP_TEST_LAUNCHER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache;${QP_LSAN_ENV}"
    TIMEOUT 300)
endfunction()

# qp_screen_test(<name> SCREEN <WxH> COMMAND ...): a test that takes pictures in a virtual X
# display of that size (24-bit), on the xcb platform; left out where xvfb-run is missing.
# The pictures go into ${CMAKE_BINARY_DIR}/screenshots and are kept, not compared.
function(qp_screen_test name)
  cmake_parse_arguments(ARG "" "SCREEN" "COMMAND" ${ARGN})
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 ${ARG_SCREEN}x24" ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;${QP_LSAN_ENV}"
    TIMEOUT 120)
endfunction()
