stelvane_fuzz(html_layout LIBS platform_web)
