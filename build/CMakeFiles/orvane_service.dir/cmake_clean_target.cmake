file(REMOVE_RECURSE
  "liborvane_service.a"
)
