stelvane_bench(image LIBS support_image)
