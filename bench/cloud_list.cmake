stelvane_bench(cloud_list LIBS screens_cloud)
