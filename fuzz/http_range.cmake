stelvane_fuzz(http_range LIBS webserver_http)
