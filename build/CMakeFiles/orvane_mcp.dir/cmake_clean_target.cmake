file(REMOVE_RECURSE
  "liborvane_mcp.a"
)
