find_package(SQLite3 REQUIRED)
stelvane_bench(store LIBS foundation SQLite::SQLite3)
