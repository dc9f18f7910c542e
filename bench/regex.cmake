stelvane_bench(regex LIBS support_regex ICU::uc ICU::i18n)
