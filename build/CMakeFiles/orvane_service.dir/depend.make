# Empty dependencies file for orvane_service.
# This may be replaced when dependencies are built.
