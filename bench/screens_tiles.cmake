stelvane_bench(screens_tiles LIBS screens)
