# Helpers shared by every module folder.

# Unity builds: each target's sources compile in batches of a few files, so
# that the shared headers are parsed once per batch. File-local names must
# differ between the files of one target (a namespace named after the file).
option(RK_UNITY "Compile each module's files in batches (unity build)" ON)
set(RK_UNITY_BATCH 12 CACHE STRING "Library files per unity batch")
# A test file's cost is mostly its own code, so larger batches save less
# there; twelve still keep a one-test change quick to rebuild.
set(RK_UNITY_TEST_BATCH 12 CACHE STRING "Test files per unity batch")
# Targets to build file by file (none today; for a module whose files share
# file-local names).
set(RK_UNITY_SKIP "" CACHE STRING "Targets built without batches")
# rk_unity(TARGET BATCH): batches of BATCH files; sets RK_BATCHED in the
# caller to whether the target is batched.
#
# The batch files are our own rather than CMake's: they name their files
# relative to the source tree, so that their text (and ccache's hash of it)
# is the same in every checkout. The batches are made when the folder's list
# is done, so sources and properties set after the call count too.
function(rk_unity target batch)
  set(RK_BATCHED OFF PARENT_SCOPE)
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  if(target IN_LIST RK_UNITY_SKIP)
    return()
  endif()
  if(RK_UNITY OR CMAKE_UNITY_BUILD)
    set(RK_BATCHED ON PARENT_SCOPE)
    # g++ takes the batched files for headers and warns of every fixture in
    # an unnamed namespace.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # A deferred call reads its arguments when it runs: put the values in now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL rk_unity_batches [[${target}]] [[${batch}]])")
  endif()
endfunction()

function(rk_unity_batches target batch)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(kept)
  set(batchable)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
    get_source_file_property(skip ${path} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(definitions ${path} COMPILE_DEFINITIONS)
    get_source_file_property(options ${path} COMPILE_OPTIONS)
    get_source_file_property(generated ${path} GENERATED)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE inside)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE built)
    # Generated files stay the target's own sources, so that their rules run first.
    if(path MATCHES "\\.(cpp|cc|cxx)$" AND inside AND NOT built AND NOT generated AND NOT skip AND NOT definitions
       AND NOT options)
      list(APPEND batchable ${path})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  set(entries "")
  foreach(path IN LISTS batchable)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    list(APPEND entries "#include \"${relative}\"\n")
  endforeach()
  rk_batch_files(files ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir/RKUnity ${target} ${batch} ${entries})
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${files})
endfunction()

# rk_batch_files(OUT FOLDER WHAT BATCH ENTRIES...): writes the entries (one
# file's text each) into FOLDER/batch_N.cpp, BATCH to a file; OUT gets the
# files' paths.
function(rk_batch_files out folder what batch)
  set(files "")
  set(number 0)
  set(index 0)
  set(text "")
  list(LENGTH ARGN left)
  foreach(entry IN LISTS ARGN)
    string(APPEND text "${entry}")
    math(EXPR index "${index} + 1")
    math(EXPR left "${left} - 1")
    if(index EQUAL batch OR left EQUAL 0)
      set(file ${folder}/batch_${number}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "// Written by the build: one batch of ${what}.\n${text}" @ONLY)
      list(APPEND files ${file})
      math(EXPR number "${number} + 1")
      set(index 0)
      set(text "")
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The standard headers nearly every file of the libraries includes, parsed
# once per target where its files compile one by one (batches share them
# already).
option(RK_PCH "Precompile the common standard headers of unbatched modules" ON)
set(RK_PCH_HEADERS <algorithm> <atomic> <cstdint> <cstring> <functional> <memory> <mutex> <string> <vector>)

# The test programs' own code (test files, fuzz harnesses) compiles without
# optimization in the Release build: the libraries under test keep the
# build's -O3, and the tests build in less than half the time.
set(RK_TEST_CODE_RELEASE_FLAGS -O0 CACHE STRING "Flags of the test programs' own code in Release builds")
# A C++ compiler for the test programs' own code alone (empty: the build's).
# g++ takes half again as long as clang++ on unoptimized test code; with
# RK_TEST_CODE_COMPILER=clang++ a g++ build still builds every library and
# program with g++, and runs its tests against them.
set(RK_TEST_CODE_COMPILER "" CACHE STRING "C++ compiler of the test programs' own code (empty: the build's)")
if(RK_TEST_CODE_COMPILER)
  find_program(RK_TEST_CODE_COMPILER_PROGRAM ${RK_TEST_CODE_COMPILER} REQUIRED)
endif()
# The test code compiles through cmake/rk-test-compiler whenever it takes
# another compiler or the compiler cache: the wrapper also makes the
# precompiled GoogleTest header one the cache serves in every checkout.
function(rk_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:${RK_TEST_CODE_RELEASE_FLAGS}>)
  if(RK_CCACHE)
    set(cache ${RK_CCACHE})
  else()
    set(cache -)
  endif()
  if(RK_TEST_CODE_COMPILER)
    set(compiler ${RK_TEST_CODE_COMPILER_PROGRAM})
  else()
    set(compiler ${CMAKE_CXX_COMPILER})
  endif()
  if(RK_TEST_CODE_COMPILER OR RK_CCACHE)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${PROJECT_SOURCE_DIR}/cmake/rk-test-compiler;${cache};${compiler}")
  endif()
endfunction()

# GoogleTest's header is most of a test file's compile time: one precompiled
# copy serves every test program (they share the build's flags; their own
# definitions do not touch the header).
function(rk_gtest_pch target)
  if(NOT TARGET rk_gtest_pch)
    set(stub ${PROJECT_BINARY_DIR}/rk_gtest_pch.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// The precompiled GoogleTest header's own unit.\n")
    endif()
    add_library(rk_gtest_pch OBJECT ${stub})
    # Compiled as the test programs are: position-independent executable code.
    set_target_properties(rk_gtest_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(rk_gtest_pch PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    # With the definitions every test program gets from below (the platform
    # layer's packages define _REENTRANT); a program with others of its own
    # parses the header itself.
    target_link_libraries(rk_gtest_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads
                                               $<$<TARGET_EXISTS:platform>:platform>)
    target_precompile_headers(rk_gtest_pch PRIVATE <gtest/gtest.h>)
    rk_test_code(rk_gtest_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM rk_gtest_pch)
  rk_test_code(${target})
endfunction()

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
  rk_unity(${name} ${RK_UNITY_BATCH})
  if(RK_PCH AND NOT RK_BATCHED)
    target_precompile_headers(${name} PRIVATE ${RK_PCH_HEADERS})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} ${M_LIBS} Threads::Threads)

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    add_executable(${name}_tests ${tests})
    rk_unity(${name}_tests ${RK_UNITY_TEST_BATCH})
    target_link_libraries(${name}_tests PRIVATE ${name} testsupport rk_test_environment GTest::gtest GTest::gmock
                          ${M_TEST_LIBS})
    rk_gtest_pch(${name}_tests)
    if(NOT M_NO_GTEST_MAIN)
      target_link_libraries(${name}_tests PRIVATE GTest::gtest_main)
    endif()
    add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
    rk_test_environment(${name})
    # A fresh build knows no test's time: the programs with the most test
    # files start first, so that the longest run does not start last and
    # leave the other processors idle.
    list(LENGTH tests count)
    set_tests_properties(${name} PROPERTIES COST ${count})
  endif()
endfunction()

# The sanitizer runtime of clang 14 can take a dynamic TLS block that happens
# to start at a certain page offset for an old glibc's header, and its leak
# check then crashes reading a range that is not there; without the
# interception the check runs as usual.
set(RK_LSAN_OPTIONS "intercept_tls_get_addr=0")

# Environment every test sees: where the sources and the build are, and a
# home of its own so that no test writes the user's real settings.
function(rk_test_environment test)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/${test}.home)
  # A scratch folder of the test's own (gtest's TempDir): the two builds and
  # other runs on the machine never share a scratch file's name.
  file(MAKE_DIRECTORY ${home}/tmp)
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "RK_SOURCE_DIR=${PROJECT_SOURCE_DIR};RK_BINARY_DIR=${PROJECT_BINARY_DIR};RK_TEST_MODE=1;HOME=${home};TEST_TMPDIR=${home}/tmp;RK_TRACE=0;RK_REGISTRY_USER=${home}/registry-user.db;RK_REGISTRY_MACHINE=${home}/registry-machine.db;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;LSAN_OPTIONS=${RK_LSAN_OPTIONS}:suppressions=${PROJECT_SOURCE_DIR}/testsupport/lsan-suppressions.txt;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testsupport/tsan-suppressions.txt"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# rk_fuzz_target(NAME SOURCE CORPUS_DIR DEPS targets... [ENVIRONMENT VAR=value...])
#   With RK_FUZZ_REPLAY the corpus is replayed as the test NAME_corpus: every
#   file of it is fed to the target once. The targets of one folder share one
#   replay program, so that a change relinks one program, not one per target.
#   With RK_FUZZ also the libFuzzer binary NAME.
function(rk_fuzz_target name source corpus)
  cmake_parse_arguments(F "" "" "DEPS;ENVIRONMENT" ${ARGN})
  if(RK_FUZZ)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${F_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # For scripts/fuzz: the target, its program, its corpus and the
    # environment its replay test gets, one line each (written at the end of
    # the configure).
    string(REPLACE ";" " " environment "${F_ENVIRONMENT}")
    set_property(GLOBAL APPEND PROPERTY RK_FUZZ_TARGETS
                 "${name}\t${CMAKE_CURRENT_BINARY_DIR}/${name}\t${corpus}\t${environment}")
  endif()
  if(NOT RK_FUZZ_REPLAY)
    return()
  endif()
  # Each target's entry point gets a name of its own inside the shared program.
  # Batched, the program's own batch files rename it around each harness.
  if(NOT (RK_UNITY OR CMAKE_UNITY_BUILD) OR "${name}_replay" IN_LIST RK_UNITY_SKIP)
    add_library(${name}_replay OBJECT ${source})
    target_compile_definitions(${name}_replay PRIVATE LLVMFuzzerTestOneInput=RKFuzzReplay_${name})
    target_link_libraries(${name}_replay PRIVATE ${F_DEPS})
    rk_test_code(${name}_replay)
  else()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    set_property(DIRECTORY APPEND PROPERTY RK_FUZZ_REPLAY_BATCHED ${name} ${source})
  endif()
  get_directory_property(names RK_FUZZ_REPLAY_NAMES)
  if(NOT names)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL rk_fuzz_replay_program)")
  endif()
  set_property(DIRECTORY APPEND PROPERTY RK_FUZZ_REPLAY_NAMES ${name})
  set_property(DIRECTORY APPEND PROPERTY RK_FUZZ_REPLAY_DEPS ${F_DEPS})
  set_property(DIRECTORY APPEND PROPERTY RK_FUZZ_REPLAY_CORPORA ${corpus})
  set_property(DIRECTORY PROPERTY RK_FUZZ_REPLAY_ENVIRONMENT_${name} ${F_ENVIRONMENT})
endfunction()

# Made once a folder's list is read: the folder's replay program and a test
# per target.
function(rk_fuzz_replay_program)
  get_directory_property(names RK_FUZZ_REPLAY_NAMES)
  get_directory_property(deps RK_FUZZ_REPLAY_DEPS)
  get_directory_property(corpora RK_FUZZ_REPLAY_CORPORA)
  if(NOT TARGET rk_fuzz_replay_main)
    add_library(rk_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/testsupport/FuzzReplayMain.cpp)
    rk_test_code(rk_fuzz_replay_main)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${folder}" program)
  set(program ${program}_fuzz_replays)
  set(declarations "")
  set(entries "")
  set(objects "")
  foreach(name IN LISTS names)
    string(APPEND declarations "extern \"C\" int RKFuzzReplay_${name}(const uint8_t* data, size_t size);\n")
    string(APPEND entries "    {\"${name}\", RKFuzzReplay_${name}},\n")
    if(TARGET ${name}_replay)
      list(APPEND objects $<TARGET_OBJECTS:${name}_replay>)
    endif()
  endforeach()
  # The harnesses mostly parse the same headers: batched, they share that
  # work, as the test files do. Their file-local names must differ.
  get_directory_property(batched RK_FUZZ_REPLAY_BATCHED)
  set(harnesses "")
  list(LENGTH batched left)
  while(left GREATER 0)
    list(POP_FRONT batched name path)
    math(EXPR left "${left} - 2")
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    list(APPEND harnesses
      "#define LLVMFuzzerTestOneInput RKFuzzReplay_${name}\n#include \"${relative}\"\n#undef LLVMFuzzerTestOneInput\n")
  endwhile()
  if(harnesses)
    rk_batch_files(files ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${program}.dir/RKUnity "${folder}'s fuzz targets"
                   ${RK_UNITY_TEST_BATCH} ${harnesses})
    list(APPEND objects ${files})
  endif()
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${program}.cpp)
  file(CONFIGURE OUTPUT ${main} CONTENT "// Written by the build: the replay program of ${folder}'s fuzz targets.
#include \"testsupport/FuzzReplayMain.h\"

${declarations}
static const RKFuzzReplayEntry kTargets[] = {
${entries}};

int main(int argc, char** argv)
{
    return RKFuzzReplayMain(kTargets, sizeof kTargets / sizeof kTargets[0], argc, argv);
}
" @ONLY)
  add_executable(${program} ${main} ${objects} $<TARGET_OBJECTS:rk_fuzz_replay_main>)
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${program} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  rk_test_code(${program})
  list(REMOVE_DUPLICATES deps)
  target_link_libraries(${program} PRIVATE ${deps} rk_test_environment testsupport)
  foreach(name corpus IN ZIP_LISTS names corpora)
    add_test(NAME ${name}_corpus COMMAND ${program} ${name} ${corpus})
    rk_test_environment(${name}_corpus)
    get_directory_property(environment RK_FUZZ_REPLAY_ENVIRONMENT_${name})
    if(environment)
      set_property(TEST ${name}_corpus APPEND PROPERTY ENVIRONMENT ${environment})
    endif()
  endforeach()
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

# rk_shard_test(NAME COUNT)
#   Runs the GoogleTest program of the module test NAME as COUNT tests (NAME
#   and NAME_2 ... NAME_COUNT), each a share of its cases: on two processors
#   the longest program would otherwise set the length of the whole run. Call
#   it after every property of NAME is set; each share gets them all, with a
#   home and scratch folder of its own.
function(rk_shard_test name count)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} FIXTURES_REQUIRED fixtures)
  get_test_property(${name} WORKING_DIRECTORY directory)
  get_test_property(${name} COST cost)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    if(index EQUAL 0)
      set(share ${name})
    else()
      set(share ${name}_${number})
      add_test(NAME ${share} COMMAND ${name}_tests --gtest_brief=1)
    endif()
    string(REPLACE "/${name}.home" "/${share}.home" share_environment "${environment}")
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${share}.home/tmp)
    list(APPEND share_environment GTEST_TOTAL_SHARDS=${count} GTEST_SHARD_INDEX=${index})
    set_tests_properties(${share} PROPERTIES ENVIRONMENT "${share_environment}" WORKING_DIRECTORY "${directory}")
    if(fixtures)
      set_tests_properties(${share} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
    endif()
    if(cost)
      set_tests_properties(${share} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()
