stelvane_fuzz(bridge_reply LIBS bridge)
