stelvane_fuzz(url_text LIBS foundation)
