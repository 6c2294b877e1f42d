file(REMOVE_RECURSE
  "CMakeFiles/orvane_service.dir/src/service/open_api_service.cpp.o"
  "CMakeFiles/orvane_service.dir/src/service/open_api_service.cpp.o.d"
  "liborvane_service.a"
  "liborvane_service.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_service.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
