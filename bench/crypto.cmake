stelvane_bench(crypto LIBS foundation platform_crypto OpenSSL::Crypto)
