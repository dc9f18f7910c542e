# Helpers shared by every folder: one static library per folder, one test program per folder.

# GCC 12 reports false array-bounds and string-overflow warnings inside std::string at -O2.
set(STELVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-array-bounds)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND STELVANE_WARNINGS -Wno-stringop-overflow -Wno-stringop-overread)
endif()

if(STELVANE_FUZZ)
  # Instrument the libraries too, so the fuzzer is guided through the code under test.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(STELVANE_SANITIZE)
  # The libraries, the application and the fuzz replays are instrumented; the test programs' own
  # code is not (stelvane_test): what the sanitizers must watch is the code under test, and
  # instrumenting test code would double its compile time. -O1 keeps the tree quick to build
  # and still fast enough to run every test and road. Three of UBSan's checks are left out:
  # they tripled the instrumented code and half again its compile time, for what the address
  # checks already report (a null dereference) or what this machine does not fault on (an
  # unaligned access, a pointer sum that wraps).
  add_compile_options(-O1 -fsanitize=address,undefined -fno-sanitize=alignment,null,pointer-overflow
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(STELVANE_TSAN)
  # As quick to build as the sanitizer tree; -g1 gives the reports their lines at little cost.
  add_compile_options(-O1 -g1 -fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The test folders of the ThreadSanitizer tree (with their subfolders). Everything it runs is
# compiled instrumented: code compiled without it hides the ordering its atomics give (a shared
# pointer's count), and the reports it then makes are false.
set(STELVANE_TSAN_TEST_FOLDERS tests/platform/dispatch tests/platform/graphics tests/bridge tests/screens tests/forms tests/Controller
    tests/reports tests/roads tests/support/regex)

# Test code gains nothing from optimisation, in any tree; the libraries it tests keep theirs.
set(STELVANE_TEST_FLAGS -O0)
if(STELVANE_SANITIZE)
  list(APPEND STELVANE_TEST_FLAGS -fno-sanitize=all)
endif()
# How many times as long a whole program takes in this tree: a test's time limit (a road, a
# program run whole) is its plain tree's limit times this. The limits are ceilings that tell a
# hang, not paces: on a loaded two-core machine running eight tests at once, an instrumented
# program takes several times as long as on a quiet one.
set(STELVANE_TEST_SLOWER 1)
if(STELVANE_SANITIZE)
  set(STELVANE_TEST_SLOWER 3)
endif()
if(STELVANE_TSAN)
  set(STELVANE_TEST_SLOWER 5)
endif()

# stelvane_test_time_limit(<test> <seconds>): the ctest time limit of a test that runs whole
# programs (a road, the real window, a script), given in seconds for the plain tree on a quiet
# machine. It grows by this tree's slowdown now, and by the run's time-out scale
# (STELVANE_TEST_TIMEOUT_SCALE, which scripts/test raises on a busy machine) when ctest runs:
# cmake/time-limits, the last folder ctest reads, sets the grown limits then.
function(stelvane_test_time_limit test seconds)
  math(EXPR limit "${seconds} * ${STELVANE_TEST_SLOWER}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
  set_property(GLOBAL APPEND PROPERTY STELVANE_TEST_TIME_LIMITS ${test} ${limit})
endfunction()

# A test that drops a wait's answer carries on as if the wait had ended well and fails later,
# for a cause it does not name: the waits are [[nodiscard]], and dropping one fails the build.
list(APPEND STELVANE_TEST_FLAGS -Werror=unused-result)

# A linker that does the same work in a quarter of the processor time: every tree links about a
# hundred programs against large static libraries. The default one when it is not installed.
find_program(STELVANE_MOLD mold)
if(STELVANE_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(STELVANE_LINKER_OPTIONS -fuse-ld=mold)
  add_link_options(${STELVANE_LINKER_OPTIONS})
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(OpenSSL 3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# -pthread and the flags of SDL2 and Avahi define it for some folders; defined for all, so that
# one precompiled header fits every library (glibc no longer changes anything for it). Clang
# also refuses a header built without -pthread in a file compiled with it: there, all get it.
add_compile_definitions(_REENTRANT)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-pthread)
endif()

# Files compiled together in one unit: each header is parsed, and each template it uses
# instantiated, once per unit instead of once per file. On the two cores CI may have, the fewer
# units the less processor time a clean build costs.
set(STELVANE_UNITY_BATCH 16 CACHE STRING "Source files per unit of a library")
set(STELVANE_TEST_UNITY_BATCH 0 CACHE STRING "Source files per unit of a test program (0: all in one)")
# How many tests of a program one process runs (see stelvane_test).
set(STELVANE_TESTS_PER_SHARD 12 CACHE STRING "Tests of a program that one ctest test runs in one process")

# The precompiled header every library reuses: built once, with the flags the libraries use.
# A library whose flags differ simply compiles without it.
file(WRITE ${PROJECT_BINARY_DIR}/pch/library_pch.cpp "// Anchor for the shared precompiled library header.\n")
add_library(library_pch OBJECT EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/pch/library_pch.cpp)
target_compile_options(library_pch PRIVATE ${STELVANE_WARNINGS})
target_precompile_headers(library_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/library.h)

# stelvane_library(<name> [DEPENDS libs...] [PRIVATE libs...])
# The library holds every .cpp of the current folder (not of its subfolders: a subfolder with
# its own CMakeLists.txt is a library of its own).
function(stelvane_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_PRIVATE} Threads::Threads)
    return()
  endif()
  if(STELVANE_TSAN)
    # Built only as far as the threaded tests link it.
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${STELVANE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Threads::Threads PRIVATE ${ARG_PRIVATE})
  target_precompile_headers(${name} REUSE_FROM library_pch)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${STELVANE_UNITY_BATCH})
endfunction()

# stelvane_test(<name> LIBS libs... [SOURCES files...])
# One GoogleTest program from every .cpp of the current folder (or the files given), run by
# ctest in shards (stelvane_test_shards). In the sanitizer tree it links the instrumented
# libraries; its own code is compiled plain there too (STELVANE_TEST_FLAGS).
function(stelvane_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${STELVANE_TEST_UNITY_BATCH})
  target_compile_options(${name} PRIVATE ${STELVANE_WARNINGS} ${STELVANE_TEST_FLAGS})
  # One precompiled test header for all programs (tests/support builds it). A program whose
  # flags differ simply compiles without it.
  target_precompile_headers(${name} REUSE_FROM test_pch)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_main test_support GTest::gtest GTest::gmock)
  stelvane_test_shards(${name} "${sources}")
endfunction()

# Registers the tests of program <name> with ctest as a few shards: ctest tests <name>:<i>/<n>,
# each running every n-th test of the program in one process (GoogleTest's own sharding).
# Starting a process that loads the drawing libraries costs more than most tests, so a
# process per test would spend much of a run starting processes; a few shards per program
# still let a loaded machine run the waiting tests side by side. The count of shards comes
# from the TEST lines of the sources, read when the tree is configured; a test added since
# only makes the shards less even. Every program also passes run whole, in any order.
function(stelvane_test_shards name sources)
  set(count 0)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    list(LENGTH lines found)
    math(EXPR count "${count} + ${found}")
  endforeach()
  math(EXPR shards "(${count} + ${STELVANE_TESTS_PER_SHARD} - 1) / ${STELVANE_TESTS_PER_SHARD}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  math(EXPR cost "${count} / ${shards} + 1")
  foreach(index RANGE ${last})
    set(test ${name}:${index}/${shards})
    add_test(NAME ${test} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${test} PROPERTIES LABELS unit COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};STELVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()

# stelvane_bench(<name> LIBS libs... [SOURCES files...] [SMOKE gtest-style filter])
# bench/<name>.cpp as a Google Benchmark program. Benchmarks are built where they are run: in
# the main tree by the target "benchmarks"; in the sanitizer tree (what CI builds) with
# everything, where each runs once as the test bench.<name>, its cases filtered to SMOKE when
# given (a regular expression), so that it keeps building and running.
function(stelvane_bench name)
  cmake_parse_arguments(ARG "" "SMOKE" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  endif()
  if(STELVANE_SANITIZE)
    add_executable(bench_${name} ${ARG_SOURCES})
  else()
    add_executable(bench_${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  endif()
  add_dependencies(benchmarks bench_${name})
  target_compile_options(bench_${name} PRIVATE ${STELVANE_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  if(STELVANE_SANITIZE)
    # Here a benchmark only smokes the instrumented libraries: its own code is test code.
    # The test header was made with GoogleTest's flags: a program compiled without them could
    # not use it and would parse every header itself.
    target_compile_options(bench_${name} PRIVATE ${STELVANE_TEST_FLAGS}
                           $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
    target_precompile_headers(bench_${name} REUSE_FROM test_pch)
  else()
    target_precompile_headers(bench_${name} REUSE_FROM library_pch)
  endif()
  if(STELVANE_SANITIZE)
    set(arguments --benchmark_min_time=0)
    if(ARG_SMOKE)
      list(APPEND arguments --benchmark_filter=${ARG_SMOKE})
    endif()
    add_test(NAME bench.${name} COMMAND bench_${name} ${arguments} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(bench.${name} PROPERTIES LABELS bench)
  endif()
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt. Targets may
# link targets defined in folders added later, so the order does not matter.
function(stelvane_subdirectories)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
