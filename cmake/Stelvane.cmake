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
  # -O1 keeps the sanitizer tree quick to build and still fast enough to run.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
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
    tests/reports tests/roads)

# Test code gains nothing from optimisation, in either tree; the libraries it tests keep theirs.
set(STELVANE_TEST_OPTIMIZATION -O0)

# The sanitizer tree checks what takes outside input or manages memory by hand. The libraries
# that draw screens are not under test there: given the main tree (scripts/test passes it),
# it links them as the main tree built them instead of compiling them again. Instrumented code
# calls them as it calls any system library.
set(STELVANE_MAIN_TREE "" CACHE PATH "Sanitizer tree: the main build tree to take the screen libraries from")
set(STELVANE_SCREEN_FOLDERS platform/ui platform/services platform/chart toolkit screens forms reports/exportscreens reports/chartscreens Controller)
# With STELVANE_SANITIZE_SCREENS the sanitizer tree compiles the screen libraries instrumented
# as well (once, for every program), and adds the application, the roads and the test programs
# of these folders, whose code it still takes from the main tree.
set(STELVANE_SCREEN_TEST_FOLDERS tests/screens tests/forms tests/Controller)
# Whether this tree builds the application (the main tree, or a sanitizer tree with the screens).
if(NOT STELVANE_SANITIZE OR STELVANE_SANITIZE_SCREENS)
  set(STELVANE_BUILDS_APP TRUE)
else()
  set(STELVANE_BUILDS_APP FALSE)
endif()
if(STELVANE_SANITIZE AND STELVANE_SANITIZE_SCREENS)
  # Builds what the screen tests and roads run, apart from the narrow tree's own programs.
  add_custom_target(sanitize_screens)
endif()

# stelvane_screen_target(targets...): in a sanitizer tree with the screens, the targets are
# built by the target sanitize_screens rather than by default.
function(stelvane_screen_target)
  if(TARGET sanitize_screens)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    add_dependencies(sanitize_screens ${ARGN})
  endif()
endfunction()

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

# The precompiled header every library reuses: built once, with the flags the libraries use.
# A library whose flags differ simply compiles without it.
file(WRITE ${PROJECT_BINARY_DIR}/pch/library_pch.cpp "// Anchor for the shared precompiled library header.\n")
file(WRITE ${PROJECT_BINARY_DIR}/pch/prebuilt.cpp "// Stands for a library the main tree compiled.\n")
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
  set(archive "")
  if(STELVANE_SANITIZE AND STELVANE_MAIN_TREE AND NOT STELVANE_SANITIZE_SCREENS)
    stelvane_prebuilt_archive(${name} archive)
    if(archive)
      # The library stays a target of its own (its folder may still set its properties) but
      # compiles nothing: its archive is replaced by the main tree's, so that it is linked
      # where the library belongs. Redone whenever the main tree's archive changes.
      set(sources ${PROJECT_BINARY_DIR}/pch/prebuilt.cpp)
      set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${archive})
    endif()
  endif()
  if(STELVANE_SANITIZE OR STELVANE_TSAN)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${STELVANE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Threads::Threads PRIVATE ${ARG_PRIVATE})
  target_precompile_headers(${name} REUSE_FROM library_pch)
  # Compiled a few files at a time, so each header is parsed once per batch, not once per file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(archive)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy ${archive} $<TARGET_FILE:${name}>)
  endif()
endfunction()

# In the sanitizer tree, the archive the main tree built for a library of a screen folder (or
# below one), when there is one; else nothing.
function(stelvane_prebuilt_archive name out)
  set(${out} "" PARENT_SCOPE)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(archive ${STELVANE_MAIN_TREE}/${folder}/lib${name}.a)
  foreach(screen_folder ${STELVANE_SCREEN_FOLDERS})
    if((folder STREQUAL screen_folder OR folder MATCHES "^${screen_folder}/") AND EXISTS ${archive})
      set(${out} ${archive} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# stelvane_test(<name> LIBS libs... [SANITIZE] [SOURCES files...])
# One GoogleTest program from every .cpp of the current folder; its tests are listed by ctest.
# SANITIZE puts it in the sanitizer tree too: for programs testing what takes outside input or
# manages memory by hand (parsers, crypto, sockets, writers), never for screen tests. The
# programs of STELVANE_SCREEN_TEST_FOLDERS join a sanitizer tree with the screens.
function(stelvane_test name)
  cmake_parse_arguments(ARG "SANITIZE" "" "LIBS;SOURCES" ${ARGN})
  set(screens FALSE)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(screen_folder ${STELVANE_SCREEN_TEST_FOLDERS})
    if(folder STREQUAL screen_folder OR folder MATCHES "^${screen_folder}/")
      set(screens TRUE)
    endif()
  endforeach()
  if(STELVANE_SANITIZE AND NOT ARG_SANITIZE AND NOT (screens AND STELVANE_SANITIZE_SCREENS))
    return()
  endif()
  if(ARG_SANITIZE AND ui_test_support IN_LIST ARG_LIBS)
    message(FATAL_ERROR "${name}: a program that drives screens (ui_test_support) is not for the "
      "sanitizer tree; put its screen tests in a program of their own without SANITIZE")
  endif()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(objects "")
  if(STELVANE_SANITIZE AND STELVANE_MAIN_TREE)
    stelvane_prebuilt_test_objects(${name} objects)
  endif()
  if(objects)
    # The test code as the main tree compiled it: what the sanitizers must watch is the
    # libraries under test, which this tree compiles instrumented. Relinked whenever the main
    # tree rebuilds an object.
    set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
    add_executable(${name} ${objects})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  else()
    add_executable(${name} ${sources})
    # Test files share most of their headers: compiled a few at a time, each header is parsed
    # once per batch instead of once per file.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${name} PRIVATE ${STELVANE_WARNINGS} ${STELVANE_TEST_OPTIMIZATION})
    # One precompiled test header for all programs (tests/support builds it). A program whose
    # flags differ simply compiles without it.
    target_precompile_headers(${name} REUSE_FROM test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock)
  if(NOT STELVANE_SANITIZE)
    # Where the sanitizer tree finds this program's objects.
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/test-objects/${name}.txt
      CONTENT "$<JOIN:$<TARGET_OBJECTS:${name}>,\n>\n")
  endif()
  # One label each: a list would be split by the discovery step's argument passing.
  set(labels unit)
  if(ARG_SANITIZE)
    set(labels sanitize)
  elseif(STELVANE_SANITIZE)
    set(labels screens)
    stelvane_screen_target(${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES LABELS "${labels}" ENVIRONMENT "STELVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# In the sanitizer tree, the objects the main tree built for the test program, when it has
# built them all; else nothing.
function(stelvane_prebuilt_test_objects name out)
  set(${out} "" PARENT_SCOPE)
  set(list ${STELVANE_MAIN_TREE}/test-objects/${name}.txt)
  if(NOT EXISTS ${list})
    return()
  endif()
  # A program of the main tree that gains or loses a batch configures this tree again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} objects)
  foreach(object ${objects})
    if(NOT EXISTS ${object})
      return()
    endif()
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# stelvane_bench(<name> LIBS libs...): bench/<name>.cpp as a Google Benchmark program.
function(stelvane_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  target_compile_options(bench_${name} PRIVATE ${STELVANE_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_precompile_headers(bench_${name} REUSE_FROM library_pch)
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
