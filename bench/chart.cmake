stelvane_bench(chart LIBS reports_charts)
