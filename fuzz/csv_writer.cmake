stelvane_fuzz(csv_writer LIBS reports_csv)
