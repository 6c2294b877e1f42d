file(REMOVE_RECURSE
  "CMakeFiles/orvane_tools.dir/src/tools/registry.cpp.o"
  "CMakeFiles/orvane_tools.dir/src/tools/registry.cpp.o.d"
  "liborvane_tools.a"
  "liborvane_tools.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_tools.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
