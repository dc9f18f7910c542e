stelvane_bench(file_browser LIBS screens)
