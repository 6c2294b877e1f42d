file(REMOVE_RECURSE
  "CMakeFiles/orvane_common.dir/src/common/value.cpp.o"
  "CMakeFiles/orvane_common.dir/src/common/value.cpp.o.d"
  "liborvane_common.a"
  "liborvane_common.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_common.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
