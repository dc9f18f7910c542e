stelvane_bench(chart LIBS reports_charts SMOKE "BM_LineChart$|BM_SimpleScatterPlot$")
