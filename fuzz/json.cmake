stelvane_fuzz(json LIBS platform_foundation)
