stelvane_bench(csv LIBS reports_csv SMOKE "BM_CSVParserFileEventsOnly")
target_compile_definitions(bench_csv PRIVATE STELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" STELVANE_PYTHON="${STELVANE_PYTHON}")
