stelvane_fuzz(csv_parser LIBS reports_csv)
