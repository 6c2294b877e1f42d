# Empty dependencies file for orvane_common.
# This may be replaced when dependencies are built.
