stelvane_bench(text_preview LIBS platform_services platform_ui SMOKE "BM_Preview[A-Za-z]*/65536")
