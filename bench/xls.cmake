stelvane_bench(xls LIBS reports_xls SMOKE "BM_XlsBuildAndWrite/10000")
