#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace golden {

// A tools/list result printed for review, as tests/data/tools_list.json
// holds it: two-space indents, the list and each tool spread over lines, a
// schema spread out where it has properties of its own, everything else on
// one line. Members keep their order in `layout` (the file as committed;
// tools matched by name); members it lacks come in a fixed order of the
// schema keywords, property names in the answer's order. Ends with a line feed.
std::string PrintList(const nlohmann::ordered_json& result, const nlohmann::ordered_json& layout);

}  // namespace golden
