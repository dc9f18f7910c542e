stelvane_fuzz(grid_page_reply LIBS screens)
