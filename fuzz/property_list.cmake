stelvane_fuzz(property_list LIBS bridge)
