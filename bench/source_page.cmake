stelvane_bench(source_page LIBS controller_visualstudio platform_ui SMOKE "BM_OpenOneWordFile/32768|bytes:32768")
