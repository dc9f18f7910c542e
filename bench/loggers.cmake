stelvane_bench(loggers LIBS webserver_logging)
