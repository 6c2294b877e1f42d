# Empty compiler generated dependencies file for orvane_model.
# This may be replaced when dependencies are built.
