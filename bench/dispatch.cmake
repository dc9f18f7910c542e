stelvane_bench(dispatch LIBS platform_dispatch)
