file(REMOVE_RECURSE
  "liborvane_tools.a"
)
