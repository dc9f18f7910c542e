stelvane_bench(image_element LIBS forms)
