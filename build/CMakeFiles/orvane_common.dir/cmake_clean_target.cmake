file(REMOVE_RECURSE
  "liborvane_common.a"
)
