file(REMOVE_RECURSE
  "liborvane_model.a"
)
