stelvane_bench(split_url LIBS foundation ICU::uc ICU::i18n)
