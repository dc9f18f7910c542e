stelvane_fuzz(png_image LIBS platform_graphics)
