stelvane_bench(long_label LIBS platform_ui SMOKE "BM_LongWordShown/0")
