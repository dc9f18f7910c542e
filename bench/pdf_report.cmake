stelvane_bench(pdf_report LIBS reports_export)
