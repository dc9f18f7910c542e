stelvane_bench(form_table LIBS forms)
