stelvane_fuzz(csv_parser LIBS reports_csv)
if(STELVANE_FUZZ)
  # Coverage feedback from inside the parser, not only from the target's own file.
  target_compile_options(reports_csv PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
