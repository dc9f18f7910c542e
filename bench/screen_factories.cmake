stelvane_bench(screen_factories LIBS controller_mysql controller_postgresql controller_sqlserver controller_oracle
                                     controller_db2)
target_compile_definitions(bench_screen_factories PRIVATE STELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
