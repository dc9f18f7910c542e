stelvane_fuzz(regex_template LIBS support_regex)
if(STELVANE_FUZZ)
  # Coverage feedback from inside the regex layer, not only from the target's own file.
  target_compile_options(support_regex PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()
