file(REMOVE_RECURSE
  "CMakeFiles/orvane_platform.dir/src/platform/platform_posix.cpp.o"
  "CMakeFiles/orvane_platform.dir/src/platform/platform_posix.cpp.o.d"
  "liborvane_platform.a"
  "liborvane_platform.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_platform.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
