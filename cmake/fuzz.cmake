# Fuzz harnesses (tests/fuzz/*_fuzz.cpp), built with libFuzzer inside the sanitizer tree when
# it is compiled by clang: the engine and the game are instrumented for coverage there
# (-fsanitize=fuzzer-no-link, set in CMakeLists.txt), and each harness links the shared core.
#
# ctest runs every harness for a bounded number of executions from its seed corpus
# (tests/fuzz/corpus/<name>); new inputs go to build-asan/fuzz-work/<name>, never into the
# source tree. bench/fuzz_long.sh runs them for ten million executions each.
set(TOLVANE_FUZZ_RUNS 5000 CACHE STRING "Executions of each fuzz harness in the test suite")
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(src ${FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE tolvane_core)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
  # Opening a store runs SQLite's checks and a backup copy: fewer executions of that one.
  set(runs ${TOLVANE_FUZZ_RUNS})
  set(max_len 8192)
  # The slow ones get fewer: opening a store runs SQLite's checks and a backup copy, and every
  # unknown remote key is compared with each known one.
  if(name STREQUAL "store_file_fuzz")
    math(EXPR runs "${TOLVANE_FUZZ_RUNS} / 25")
    set(max_len 16384)  # a store of a few pages
  elseif(name STREQUAL "remote_settings_fuzz")
    math(EXPR runs "${TOLVANE_FUZZ_RUNS} / 2")
  endif()
  # The folders are made at each run, so a cleaned tree still runs.
  add_test(NAME fuzz_${name}
           COMMAND sh -c "mkdir -p '${work}' '${CMAKE_BINARY_DIR}/fuzz-artifacts' && exec \"$0\" \"$@\""
                   $<TARGET_FILE:${name}> -runs=${runs} -seed=1 -max_len=${max_len} -timeout=30
                   -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-artifacts/${name}- ${work}
                   ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name}
           WORKING_DIRECTORY ${TOLVANE_TEST_WORK})
  set_tests_properties(fuzz_${name} PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED source_tree
                       ENVIRONMENT "TMPDIR=${TOLVANE_TEST_TMP};ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endforeach()
