stelvane_bench(xls LIBS reports_xls)
