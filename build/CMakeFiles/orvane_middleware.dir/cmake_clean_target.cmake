file(REMOVE_RECURSE
  "liborvane_middleware.a"
)
