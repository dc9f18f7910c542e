stelvane_fuzz(http_request LIBS webserver_http)
