file(REMOVE_RECURSE
  "CMakeFiles/orvane_test_support.dir/support/fake_open_api.cpp.o"
  "CMakeFiles/orvane_test_support.dir/support/fake_open_api.cpp.o.d"
  "liborvane_test_support.a"
  "liborvane_test_support.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_test_support.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
