stelvane_fuzz(template LIBS reports_mustache)
