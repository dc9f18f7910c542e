stelvane_fuzz(xls_writer LIBS reports_xls)
