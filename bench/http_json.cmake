find_package(CURL REQUIRED)
stelvane_bench(http_json LIBS bridge test_fakebridge CURL::libcurl)
