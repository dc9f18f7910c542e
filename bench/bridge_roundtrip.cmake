find_package(CURL REQUIRED)
stelvane_bench(bridge_roundtrip LIBS bridge test_fakebridge CURL::libcurl SMOKE "BM_MatrixCall/34/|BM_MatrixReplyReading")
