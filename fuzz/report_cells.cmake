stelvane_fuzz(report_cells LIBS reports_pdf)
