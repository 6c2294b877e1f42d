file(REMOVE_RECURSE
  "CMakeFiles/orvane-mcp.dir/src/main.cpp.o"
  "CMakeFiles/orvane-mcp.dir/src/main.cpp.o.d"
  "orvane-mcp"
  "orvane-mcp.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane-mcp.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
