file(REMOVE_RECURSE
  "CMakeFiles/orvane_middleware.dir/src/middleware/get_access_token.cpp.o"
  "CMakeFiles/orvane_middleware.dir/src/middleware/get_access_token.cpp.o.d"
  "liborvane_middleware.a"
  "liborvane_middleware.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_middleware.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
