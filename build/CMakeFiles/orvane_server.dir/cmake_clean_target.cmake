file(REMOVE_RECURSE
  "liborvane_server.a"
)
