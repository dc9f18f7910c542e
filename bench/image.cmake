pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
stelvane_bench(image LIBS support_image PkgConfig::PIXMAN)
