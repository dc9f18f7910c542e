# Compiles through ccache when it is there, so that a fresh clone (CI's, another worktree's)
# reuses what any earlier build on the machine compiled:
# - paths under the common root of the source and build trees are hashed relative to the
#   build folder, so the clone's own location does not count (no -D carries an absolute path
#   into code that many files compile: see tests/support);
# - precompiled headers are usable (pch_defines, time_macros), and headers are trusted by
#   content, not by their timestamps, which a clone sets anew;
# - when the usual cache folder cannot be written, the cache lives in <build>/ccache.
find_program(CCACHE_PROGRAM ccache)
if(NOT CCACHE_PROGRAM)
  return()
endif()

set(base ${PROJECT_SOURCE_DIR})
string(FIND "${PROJECT_BINARY_DIR}/" "${base}/" at)
while(NOT at EQUAL 0 AND NOT base STREQUAL "/")
  get_filename_component(base ${base} DIRECTORY)
  string(FIND "${PROJECT_BINARY_DIR}/" "${base}/" at)
endwhile()
if(base STREQUAL "/")
  # Never the root: system headers would then be hashed by relative path too.
  set(base ${PROJECT_SOURCE_DIR})
endif()

set(ccache_environment
  CCACHE_BASEDIR=${base}
  CCACHE_NOHASHDIR=1
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
if(NOT DEFINED ENV{CCACHE_DIR})
  execute_process(COMMAND ${CCACHE_PROGRAM} --get-config cache_dir
    OUTPUT_VARIABLE cache_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} -E make_directory ${cache_dir} RESULT_VARIABLE failed ERROR_QUIET)
  endif()
  if(NOT failed)
    execute_process(COMMAND ${CMAKE_COMMAND} -E touch ${cache_dir}/.writable RESULT_VARIABLE failed ERROR_QUIET)
  endif()
  if(failed)
    list(APPEND ccache_environment CCACHE_DIR=${PROJECT_BINARY_DIR}/ccache)
  endif()
endif()

set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${ccache_environment} ${CCACHE_PROGRAM})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${ccache_environment} ${CCACHE_PROGRAM})
