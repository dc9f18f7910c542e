stelvane_bench(file_browser LIBS screens SMOKE "BM_SearchNames")
