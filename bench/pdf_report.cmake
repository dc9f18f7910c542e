stelvane_bench(pdf_report LIBS reports_export reports_pdf SMOKE "BM_PdfExport/")
