# Empty dependencies file for orvane_middleware.
# This may be replaced when dependencies are built.
