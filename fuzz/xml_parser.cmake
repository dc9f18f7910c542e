stelvane_fuzz(xml_parser LIBS bridge)
