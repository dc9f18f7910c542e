stelvane_fuzz(url_response LIBS bridge)
