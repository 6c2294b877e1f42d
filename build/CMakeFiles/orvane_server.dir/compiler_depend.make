# Empty compiler generated dependencies file for orvane_server.
# This may be replaced when dependencies are built.
