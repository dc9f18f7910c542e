stelvane_fuzz(image LIBS platform_graphics)
