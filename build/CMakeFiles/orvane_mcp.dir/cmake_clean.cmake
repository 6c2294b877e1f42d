file(REMOVE_RECURSE
  "CMakeFiles/orvane_mcp.dir/src/mcp/tool.cpp.o"
  "CMakeFiles/orvane_mcp.dir/src/mcp/tool.cpp.o.d"
  "liborvane_mcp.a"
  "liborvane_mcp.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane_mcp.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
