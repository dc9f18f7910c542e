stelvane_bench(csv LIBS reports_csv)
target_compile_definitions(bench_csv PRIVATE STELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
