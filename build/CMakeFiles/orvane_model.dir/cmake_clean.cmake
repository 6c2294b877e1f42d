file(REMOVE_RECURSE
  "CMakeFiles/orvane_model.dir/src/model/record.cpp.o"
  "CMakeFiles/orvane_model.dir/src/model/record.cpp.o.d"
  "liborvane_model.a"
  "liborvane_model.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_model.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
