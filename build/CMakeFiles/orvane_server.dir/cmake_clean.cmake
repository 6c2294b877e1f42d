file(REMOVE_RECURSE
  "CMakeFiles/orvane_server.dir/src/server/bootstrap.cpp.o"
  "CMakeFiles/orvane_server.dir/src/server/bootstrap.cpp.o.d"
  "liborvane_server.a"
  "liborvane_server.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_server.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
