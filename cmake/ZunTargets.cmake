# Helpers that keep the per-folder CMake files short: every `*_test.cpp` of a
# folder becomes one GoogleTest program, every `*_fuzz.cpp` of a fuzz folder a
# libFuzzer target (with ZUN_FUZZ) and always a replay test over its corpus.

# zun_add_tests(DIR <dir> [EXCLUDE <regex>] LIBS <libs...>)
# EXCLUDE leaves out the sources whose path matches (a subfolder with tests
# of its own, say).
function(zun_add_tests)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "LIBS" ${ARGN})
  if(NOT ZUN_BUILD_TESTS)
    return()
  endif()
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${ARG_DIR}/*_test.cpp")
  if(ARG_EXCLUDE)
    list(FILTER test_sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  foreach(source IN LISTS test_sources)
    get_filename_component(name "${source}" NAME_WE)
    add_executable(${name} "${source}")
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zun_test_support GTest::gtest GTest::gmock)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endforeach()
endfunction()

# zun_add_fuzzers(DIR <dir> LIBS <libs...>)
# <dir>/<name>_fuzz.cpp defines LLVMFuzzerTestOneInput; its corpus is
# <dir>/corpus/<name>/. The replay test feeds every corpus file to it once.
# A fuzz tree lists each target in <build>/fuzz_targets/, where scripts/fuzz
# finds them.
function(zun_add_fuzzers)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB fuzz_sources CONFIGURE_DEPENDS "${ARG_DIR}/*_fuzz.cpp")
  foreach(source IN LISTS fuzz_sources)
    get_filename_component(stem "${source}" NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name "${stem}")
    if(ZUN_BUILD_TESTS)
      add_executable(${stem}_replay "${source}" "${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp")
      target_link_libraries(${stem}_replay PRIVATE ${ARG_LIBS})
      add_test(NAME ${stem}_replay COMMAND ${stem}_replay "${ARG_DIR}/corpus/${name}")
      set_tests_properties(${stem}_replay PROPERTIES TIMEOUT 300)
    endif()
    if(ZUN_FUZZ)
      add_executable(${stem} "${source}")
      target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${stem} PRIVATE ${ARG_LIBS})
      # scripts/fuzz finds every target here: its program, then its corpus.
      file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets/${stem}.txt
        CONTENT "$<TARGET_FILE:${stem}>\n${ARG_DIR}/corpus/${name}\n")
    endif()
  endforeach()
endfunction()
