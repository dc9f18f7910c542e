stelvane_bench(http_parse LIBS webserver_http)
