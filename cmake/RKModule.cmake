# Helpers shared by every module folder.
#
# rk_module(NAME [DEPS targets...] [LIBS libs...] [TEST_LIBS libs...] [NO_GTEST_MAIN] [RECURSE])
#   A static library from the folder's *.cpp, and, when tests/*.cpp exist,
#   one GoogleTest executable NAME_tests registered with CTest as NAME.
#   RECURSE also takes the *.cpp of every subfolder (big modules keep areas
#   in subfolders) except tests/, fuzz/ and their like; their tests still
#   live in the module's one tests/ folder.
function(rk_module name)
  cmake_parse_arguments(M "NO_GTEST_MAIN;RECURSE" "" "DEPS;LIBS;TEST_LIBS;SOURCES" ${ARGN})
  if(M_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp *.c)
    list(FILTER srcs EXCLUDE REGEX "(^|/)(tests|fuzz|bench)/")
    list(TRANSFORM srcs PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(NOT srcs AND NOT M_SOURCES)
    return() # a module folder laid out before its first class
  endif()
  add_library(${name} STATIC ${srcs} ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS} Threads::Threads)

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} testsupport GTest::gtest GTest::gmock ${M_TEST_LIBS})
    # GoogleTest's header is most of a test file's compile time.
    target_precompile_headers(${name}_tests PRIVATE <gtest/gtest.h>)
    if(NOT M_NO_GTEST_MAIN)
      target_link_libraries(${name}_tests PRIVATE GTest::gtest_main)
    endif()
    add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
    rk_test_environment(${name})
  endif()
endfunction()

# Environment every test sees: where the sources and the build are, and a
# home of its own so that no test writes the user's real settings.
function(rk_test_environment test)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${test}.home)
  file(MAKE_DIRECTORY ${home})
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "RK_SOURCE_DIR=${PROJECT_SOURCE_DIR};RK_BINARY_DIR=${PROJECT_BINARY_DIR};RK_TEST_MODE=1;HOME=${home};RK_TRACE=0;RK_REGISTRY_USER=${home}/registry-user.db;RK_REGISTRY_MACHINE=${home}/registry-machine.db;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testsupport/lsan-suppressions.txt"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# rk_fuzz_target(NAME SOURCE CORPUS_DIR DEPS targets...)
#   Always builds NAME_replay, which feeds every file of the corpus to the
#   target and is registered as a test; with RK_FUZZ also the libFuzzer binary.
function(rk_fuzz_target name source corpus)
  cmake_parse_arguments(F "" "" "DEPS" ${ARGN})
  add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/testsupport/FuzzReplayMain.cpp)
  target_link_libraries(${name}_replay PRIVATE ${F_DEPS})
  add_test(NAME ${name}_corpus COMMAND ${name}_replay ${corpus})
  rk_test_environment(${name}_corpus)
  if(RK_FUZZ)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${F_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# rk_bench(NAME SOURCES... DEPS targets...)
function(rk_bench name)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# rk_tool(NAME SOURCES... DEPS targets...)
function(rk_tool name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_DEPS})
endfunction()
