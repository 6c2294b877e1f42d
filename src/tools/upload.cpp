// upload_file: a local file to the storage address that create_upload_url
// hands out, so that an assistant without an HTTP client can finish what
// create_customised_person needs.

#include <optional>
#include <string>
#include <utility>

#include "config/config.hpp"
#include "mcp/call_control.hpp"
#include "service/endpoints.hpp"
#include "service/upload.hpp"
#include "tools/catalog.hpp"
#include "tools/registry.hpp"

namespace tools {
namespace {

constexpr Param kUploadFileParams[] = {
    String("path").Required().Description(
        "本地文件路径：绝对路径、以~开头（用户主目录），或相对于第一个上传目录；"
        "文件须位于已配置的上传目录内"),
    String("service")
        .Description("文件使用目的")
        .Default(R"("customised_person")")
        .Enum(R"(["customised_person"])"),
    String("name").Description("文件名，默认为本地文件名"),
};
// One tool, one row: {name, description, parameters, title, effect}, run off the reading loop.
constexpr mcp::Tool kUploadFile = LongRunning(
    {"upload_file",
     "上传本地文件：先获取OSS预签名URL（同create_upload_url），再把文件内容上传到该地址。"
     "返回create_upload_url的结果（含full_path和file_id，可用于create_customised_person"
     "的material_video）及上传的字节数",
     kUploadFileParams, "上传本地文件", kCreates});

constexpr const char* kDefaultService = "customised_person";
constexpr std::string_view kUploadUrlTool = "create_upload_url";

mcp::ToolResponse Refused(std::string text) {
  return mcp::ToolResponse::Ok(mcp::CallToolResult::Error(std::move(text)));
}

// A text argument; nullopt when absent or null, an error text when of another type.
base::Result<std::optional<std::string>> TextArgument(const mcp::CallToolRequest& request,
                                                      const char* name) {
  const std::optional<std::string> absent;
  if (!request.arguments || !request.arguments->is_object()) return absent;
  auto it = request.arguments->find(name);
  if (it == request.arguments->end() || it->is_null()) return absent;
  if (!it->is_string()) return base::Fail(std::string("argument ") + name + " must be a text");
  return std::optional<std::string>(it->get<std::string>());
}

// The create_upload_url call as that tool makes it, with the file's name.
mcp::CallToolRequest UploadUrlRequest(const mcp::CallToolRequest& request, std::string service,
                                      std::string name) {
  mcp::CallToolRequest inner;
  inner.method = "tools/call";
  inner.name = kUploadUrlTool;
  inner.arguments = mcp::Json{{"name", std::move(name)}, {"service", std::move(service)}};
  inner.meta = request.meta;
  return inner;
}

std::string Mebibytes(std::uint64_t bytes) {
  const std::uint64_t tenths = bytes * 10 / (1024 * 1024);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

struct Slot {
  std::string sign_url;
  std::string mime_type;
};

// The storage address of a create_upload_url reply that passed its record.
base::Result<Slot> SlotOf(const std::string& reply) {
  const mcp::Json doc = mcp::Json::parse(reply, nullptr, false);
  const mcp::Json* data = doc.is_object() && doc.contains("data") ? &doc["data"] : nullptr;
  if (data == nullptr || !data->is_object() || !data->contains("sign_url") ||
      !(*data)["sign_url"].is_string() || (*data)["sign_url"].get<std::string>().empty()) {
    return base::Fail("create_upload_url answered without a sign_url; nothing was uploaded");
  }
  Slot slot{(*data)["sign_url"].get<std::string>(), ""};
  if (data->contains("mime_type") && (*data)["mime_type"].is_string()) {
    slot.mime_type = (*data)["mime_type"].get<std::string>();
  }
  return slot;
}

// How the serving loop's interruptions reach the transfer: a cancellation
// or a stop signal ends it, the end of input lets it run to its end; bytes
// sent go out as progress when the client asked for it.
service::UploadWatch WatchFor(mcp::CallControl* control) {
  service::UploadWatch watch;
  if (control == nullptr) return watch;
  watch.stop = [control] { return control->Interrupted() >= mcp::Interruption::kStopSignal; };
  if (control->WantsProgress()) {
    watch.progress = [control](std::uint64_t sent, std::uint64_t size) {
      control->Progress(static_cast<double>(sent), static_cast<double>(size),
                        "uploaded " + Mebibytes(sent) + " of " + Mebibytes(size) + " MiB");
    };
  }
  return watch;
}

std::string Receipt(const service::UploadReceipt& receipt, const service::LocalFile& file,
                    const std::string& sign_url) {
  return "uploaded " + std::to_string(receipt.bytes) + " bytes of " + file.path() + " to " +
         service::ShownAddress(sign_url) + " (HTTP " + std::to_string(receipt.status) + ")";
}

// create_upload_url's own row, so that the call in line is that tool's call.
const ToolRow& UploadUrlRow() {
  for (const ToolRow* row : AllRows()) {
    if (row->tool.name == kUploadUrlTool) return *row;
  }
  static const ToolRow kFallback{{kUploadUrlTool}, &kCreateUploadUrl};
  return kFallback;
}

mcp::ToolHandler UploadFile(const mcp::ToolMiddleware& token_road) {
  mcp::ToolHandler upload_url = token_road(HandlerOf(UploadUrlRow()));
  return [upload_url = std::move(upload_url)](const orvane::CallContext& ctx,
                                              const mcp::CallToolRequest& request) {
    base::Result<std::optional<std::string>> path = TextArgument(request, "path");
    if (!path) return Refused(path.error());
    if (!path.value()) return Refused("argument path is required");
    base::Result<std::optional<std::string>> service = TextArgument(request, "service");
    base::Result<std::optional<std::string>> name = TextArgument(request, "name");
    if (!service) return Refused(service.error());
    if (!name) return Refused(name.error());
    const config::Settings& settings = config::Current();
    // Every rule is checked, and the file opened, before any request.
    base::Result<service::LocalFile, service::LocalFileRefusal> file =
        service::OpenForUpload(*path.value(), settings);
    if (!file) return Refused(file.error().text);
    mcp::ToolResponse made =
        upload_url(ctx, UploadUrlRequest(request, service.value().value_or(kDefaultService),
                                         name.value().value_or(file.value().BaseName())));
    if (!made || made.value().is_error || made.value().content.empty()) return made;
    std::string reply = std::move(made.value().content.front().text);
    base::Result<Slot> slot = SlotOf(reply);
    if (!slot) return Refused(slot.error());
    base::Result<service::UploadReceipt> sent =
        service::SendFile(slot.value().sign_url, slot.value().mime_type, file.value(), settings,
                          config::OpenApiHost(), WatchFor(request.control));
    if (!sent) return Refused(sent.error());
    std::string receipt = Receipt(sent.value(), file.value(), slot.value().sign_url);
    return mcp::ToolResponse::Ok(
        mcp::CallToolResult{{{std::move(reply)}, {std::move(receipt)}}, false});
  };
}

}  // namespace

ToolEntries UploadTools(const mcp::ToolMiddleware& token_road) {
  if (config::Current().upload_roots.empty()) return {};
  return {{kUploadFile, UploadFile(token_road)}};
}

}  // namespace tools
