# Empty dependencies file for orvane-mcp.
# This may be replaced when dependencies are built.
