stelvane_bench(export LIBS reports_exportscreens)
target_compile_definitions(bench_export PRIVATE STELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
