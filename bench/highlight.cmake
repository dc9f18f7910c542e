stelvane_bench(highlight LIBS controller_visualstudio support_regex ICU::uc ICU::i18n)
