file(REMOVE_RECURSE
  "CMakeFiles/orvane_config.dir/src/server/config/config.cpp.o"
  "CMakeFiles/orvane_config.dir/src/server/config/config.cpp.o.d"
  "liborvane_config.a"
  "liborvane_config.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_config.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
