file(REMOVE_RECURSE
  "../orvane-mcp-testtools"
  "../orvane-mcp-testtools.pdb"
  "CMakeFiles/orvane-mcp-testtools.dir/e2e/testtools_main.cpp.o"
  "CMakeFiles/orvane-mcp-testtools.dir/e2e/testtools_main.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/orvane-mcp-testtools.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
