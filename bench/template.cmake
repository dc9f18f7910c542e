stelvane_bench(template LIBS reports_mustache)
