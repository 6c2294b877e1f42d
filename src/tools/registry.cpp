/*
 * Gathers the tool rows of the families into one list, in the order the families are named here,
 * and pairs each with its handler; the wait rows stay in a separate list.
 */
#include "tools/registry.hpp"

namespace tools {

std::vector<const ToolRow*> AllRows() {
  std::vector<const ToolRow*> rows;
  for (auto family : {AccountTools, VideoTools, AudioTools, CustomisedPersonTools,
                      CustomisedAudioManTools, FileManageTools}) {
    // The pointers lead into the family's own row storage, which must outlive the list.
    for (const ToolRow& row : family()) rows.push_back(&row);
  }
  return rows;
}

std::vector<const ToolRow*> ExtraRows() {
  std::vector<const ToolRow*> rows;
  for (const ToolRow& row : WaitTools()) rows.push_back(&row);
  return rows;
}

ToolEntries AllTools() {
  ToolEntries entries;
  for (const ToolRow* row : AllRows()) entries.push_back({row->tool, HandlerOf(*row)});
  return entries;
}

}  // namespace tools
