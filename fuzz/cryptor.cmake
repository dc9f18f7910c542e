stelvane_fuzz(cryptor LIBS foundation)
