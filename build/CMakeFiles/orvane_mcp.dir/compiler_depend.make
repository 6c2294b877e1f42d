# Empty compiler generated dependencies file for orvane_mcp.
# This may be replaced when dependencies are built.
