stelvane_bench(export LIBS reports_exportscreens SMOKE "BM_ReportSnapshot|BM_ExportXls/10000|BM_ExportCsv")
target_compile_definitions(bench_export PRIVATE STELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
