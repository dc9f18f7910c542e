pkg_check_modules(ROW_DETAIL_PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2 fontconfig)
stelvane_bench(row_detail LIBS forms PkgConfig::ROW_DETAIL_PANGO)
