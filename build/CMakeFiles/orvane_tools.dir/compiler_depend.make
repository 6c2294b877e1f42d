# Empty compiler generated dependencies file for orvane_tools.
# This may be replaced when dependencies are built.
