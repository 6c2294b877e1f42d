# Empty compiler generated dependencies file for orvane_config.
# This may be replaced when dependencies are built.
