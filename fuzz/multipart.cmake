stelvane_fuzz(multipart LIBS webserver_http)
