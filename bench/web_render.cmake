pkg_check_modules(BENCH_POPPLER REQUIRED IMPORTED_TARGET poppler-glib)
stelvane_bench(web_render LIBS platform_services platform_web PkgConfig::BENCH_POPPLER SMOKE "BM_PreviewPDFFirstPage")
