stelvane_bench(pdf_report LIBS reports_pdf)
