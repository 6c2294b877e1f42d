# Empty compiler generated dependencies file for orvane-mcp-testtools.
# This may be replaced when dependencies are built.
