file(REMOVE_RECURSE
  "liborvane_config.a"
)
