#include "mcp/apps.hpp"

#include "mcp/json_text.hpp"

namespace mcp {
namespace {

void AppendTextList(std::string& out, const std::vector<std::string>& texts) {
  out += '[';
  for (const std::string& text : texts) {
    if (out.back() != '[') out += ',';
    jsonrpc::AppendJsonString(out, text);
  }
  out += ']';
}

// How both resource answers end their one entry: the MIME type, the one
// member named in between, and the address.
void AppendEntryEnd(std::string& out, std::string_view key, std::string_view value,
                    const AppView& view) {
  out += R"("mimeType":)";
  jsonrpc::AppendJsonString(out, kAppMimeType);
  out += R"(,")";
  out += key;
  out += R"(":)";
  jsonrpc::AppendJsonString(out, value);
  out += R"(,"uri":)";
  jsonrpc::AppendJsonString(out, view.uri);
  out += "}]}";
}

}  // namespace

bool DeclaresApps(const Json& capabilities) {
  if (!capabilities.is_object()) return false;
  auto extensions = capabilities.find("extensions");
  if (extensions == capabilities.end() || !extensions->is_object()) return false;
  auto ui = extensions->find(kAppsExtension);
  if (ui == extensions->end() || !ui->is_object()) return false;
  auto types = ui->find("mimeTypes");
  if (types == ui->end() || !types->is_array()) return false;
  for (const Json& type : *types) {
    if (type.is_string() && type.get_ref<const std::string&>() == kAppMimeType) return true;
  }
  return false;
}

std::string AppToolMeta(const AppView& view) {
  // The view follows a job by calling the tools it shows, so they stay
  // callable from it as well as by the model.
  std::string out = R"("_meta":{"ui":{"resourceUri":)";
  jsonrpc::AppendJsonString(out, view.uri);
  out += R"(,"visibility":["model","app"]},"ui/resourceUri":)";
  jsonrpc::AppendJsonString(out, view.uri);
  out += '}';
  return out;
}

std::string AppResourceList(const AppView& view) {
  std::string out = R"({"resources":[{"description":)";
  jsonrpc::AppendJsonString(out, view.description);
  out += ',';
  AppendEntryEnd(out, "name", view.name, view);
  return out;
}

std::string AppResourceRead(const AppView& view) {
  // The view reaches nothing over the network itself; the media it plays
  // come from the declared origins.
  std::string out = R"({"contents":[{"_meta":{"ui":{"csp":{"connectDomains":[],"resourceDomains":)";
  AppendTextList(out, view.resource_domains);
  out += R"(},"prefersBorder":true}},)";
  AppendEntryEnd(out, "text", view.html, view);
  return out;
}

}  // namespace mcp
