stelvane_bench(form_model LIBS forms)
