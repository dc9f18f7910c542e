# The floor of bench/startup.sh: a plain program, no benchmark library.
pkg_check_modules(STARTUP_FLOOR_PANGO REQUIRED IMPORTED_TARGET pangocairo)
add_executable(bench_startup_floor ${CMAKE_CURRENT_SOURCE_DIR}/startup_floor.cpp)
target_compile_options(bench_startup_floor PRIVATE ${STELVANE_WARNINGS})
target_link_libraries(bench_startup_floor PRIVATE PkgConfig::STARTUP_FLOOR_PANGO)
