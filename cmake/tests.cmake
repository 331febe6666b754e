# Tests: one program per folder of tests/ (tests/platform -> platform_tests), each test case its
# own ctest test. A new *_test.cpp file joins its folder's program with no CMake edit.
#
# Every test runs in a working folder and with a temporary folder (TMPDIR, TEST_TMPDIR,
# XDG_DATA_HOME) inside the build tree, never in the source tree; the "source_tree_unchanged"
# test, run after all others, fails when a run left a new file in the source tree.

set(TOLVANE_TEST_WORK ${CMAKE_BINARY_DIR}/test-work)
set(TOLVANE_TEST_TMP ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${TOLVANE_TEST_WORK} ${TOLVANE_TEST_TMP})

# Libraries that tests of a folder use themselves, beyond the engine they test.
set(TOLVANE_TEST_LIBS_platform SQLite::SQLite3 PkgConfig::EPOXY nlohmann_json::nlohmann_json)
# The kill storm reads the store the killed game left with SQLite itself.
set(TOLVANE_TEST_LIBS_integration SQLite::SQLite3)

# Shared test helpers (tests/support) and the paths of this build, compiled into one file only.
file(GLOB TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS tests/support/*.cpp)
add_library(test_support STATIC ${TEST_SUPPORT_SOURCES})
target_link_libraries(test_support PUBLIC tolvane_core stb GTest::gtest GTest::gmock)
target_include_directories(test_support PUBLIC tests)
set_source_files_properties(tests/support/test_paths.cpp PROPERTIES COMPILE_DEFINITIONS
  "TOLVANE_BINARY=\"$<TARGET_FILE:tolvane>\";TOLVANE_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\"")
if(TOLVANE_PCH)
  target_precompile_headers(test_support PRIVATE <gtest/gtest.h> <gmock/gmock.h> <algorithm> <filesystem>
                            <functional> <memory> <string> <string_view> <vector>
                            <platform/component.h>)
endif()

file(GLOB_RECURSE TEST_SOURCES CONFIGURE_DEPENDS tests/*_test.cpp)
set(test_folders "")
foreach(src ${TEST_SOURCES})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${src})
  string(REGEX REPLACE "/.*" "" folder ${rel})
  list(APPEND test_folders ${folder})
  list(APPEND test_sources_${folder} ${src})
endforeach()
list(REMOVE_DUPLICATES test_folders)

foreach(folder ${test_folders})
  set(name ${folder}_tests)
  add_executable(${name} ${test_sources_${folder}})
  target_link_libraries(${name} PRIVATE test_support GTest::gtest_main ${TOLVANE_TEST_LIBS_${folder}})
  if(TOLVANE_PCH)
    target_precompile_headers(${name} REUSE_FROM test_support)
  endif()
  # The integration tests start the game binary.
  add_dependencies(${name} tolvane)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 WORKING_DIRECTORY ${TOLVANE_TEST_WORK}
                       PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED source_tree
                       ENVIRONMENT "TMPDIR=${TOLVANE_TEST_TMP};TEST_TMPDIR=${TOLVANE_TEST_TMP};XDG_DATA_HOME=${TOLVANE_TEST_TMP}/data")
endforeach()

add_test(NAME source_tree_snapshot
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/source_tree_check.sh snapshot ${CMAKE_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/source-tree-before.txt)
add_test(NAME source_tree_unchanged
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/source_tree_check.sh compare ${CMAKE_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/source-tree-before.txt)
set_tests_properties(source_tree_snapshot PROPERTIES FIXTURES_SETUP source_tree)
set_tests_properties(source_tree_unchanged PROPERTIES FIXTURES_CLEANUP source_tree)
