stelvane_bench(image_decode LIBS platform_graphics SMOKE "BM_DecodeJPEGTurned1024")
