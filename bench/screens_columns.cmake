stelvane_bench(screens_columns LIBS screens reports_csv)
