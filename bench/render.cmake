stelvane_bench(render LIBS platform_ui)
