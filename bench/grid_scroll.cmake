stelvane_bench(grid_scroll LIBS platform_ui)
