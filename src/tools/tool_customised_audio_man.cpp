/*
 * Voice tools for the stock list and for creating, deleting, reading and listing customised
 * voices. Each tool is a pair: a function returning its definition, and a handler that gives
 * CallEndpoint a pointer to the matching OrvaneOpenApiService method and the request's arguments.
 * The handlers keep no state of their own.
 */
#include "tools/tool_customised_audio_man.hpp"

#include "service/open_api_service.hpp"
#include "tools/tool_handler.hpp"

namespace tools {

using mcp::DefaultNumber;
using mcp::Description;
using mcp::NewTool;
using mcp::Required;
using mcp::WithDescription;
using mcp::WithNumber;
using mcp::WithString;
using service::OrvaneOpenApiService;

// Built on the first call and reused afterwards; C++ guarantees that a local static is initialised
// once even when threads arrive together. The other definitions here follow the same pattern.
const mcp::Tool& ListCommonAudioTool() {
  static const mcp::Tool tool = NewTool(
      "list_common_audio", {
                               WithDescription("获取公共声音列表"),
                               WithNumber("page", {DefaultNumber(1), Description("页码")}),
                               WithNumber("size", {DefaultNumber(10), Description("每页数量")}),
                           });
  return tool;
}

mcp::ToolResponse ListCommonAudioFunc(const orvane::CallContext& ctx,
                                      const mcp::CallToolRequest& request) {
  // The method pointer decides verb and path: ListCommonAudioMan sends a GET to
  // /open/v1/list_common_audio.
  return CallEndpoint(ctx, &OrvaneOpenApiService::ListCommonAudioMan, ArgumentsOf(request));
}

// Only "name" and "url" are marked required; the handler below checks neither itself.
const mcp::Tool& CreateCustomisedAudioManTool() {
  static const mcp::Tool tool =
      NewTool("create_customised_audio",
              {
                  WithDescription("创建定制声音"),
                  WithString("name", {Required(), Description("定制声音的名称")}),
                  WithString("url", {Required(), Description("音频文件的URL")}),
                  WithString("model_type", {Description("模型类型")}),
                  WithString("text", {Description("声音预览文本内容")}),
                  WithString("callback", {Description("回调地址")}),
              });
  return tool;
}

mcp::ToolResponse CreateCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                               const mcp::CallToolRequest& request) {
  return CallEndpoint(ctx, &OrvaneOpenApiService::CreateCustomisedAudioMan, ArgumentsOf(request));
}

// The id is the sole parameter, as in the lookup below, but each definition spells it out, so
// changing it for both tools takes two edits.
const mcp::Tool& DeleteCustomisedAudioManTool() {
  static const mcp::Tool tool =
      NewTool("delete_customised_audio",
              {
                  WithDescription("删除定制声音"),
                  WithString("id", {Required(), Description("定制声音的唯一标识")}),
              });
  return tool;
}

mcp::ToolResponse DeleteCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                               const mcp::CallToolRequest& request) {
  // The service method expects a text as the reply's "data", not a voice record.
  return CallEndpoint(ctx, &OrvaneOpenApiService::DeleteCustomisedAudioMan, ArgumentsOf(request));
}

const mcp::Tool& GetCustomisedAudioManTool() {
  static const mcp::Tool tool = NewTool(
      "get_customised_audio", {
                                  WithDescription("获取定制声音详情"),
                                  WithString("id", {Required(), Description("定制声音的唯一标识")}),
                              });
  return tool;
}

mcp::ToolResponse GetCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                            const mcp::CallToolRequest& request) {
  return CallEndpoint(ctx, &OrvaneOpenApiService::GetCustomisedAudioMan, ArgumentsOf(request));
}

// Pages with "page_size" where the stock list uses "size". The defaults 1 and 10 are part of the
// definition; the handler below does not fill them in itself.
const mcp::Tool& ListCustomisedAudioManTool() {
  static const mcp::Tool tool =
      NewTool("list_customised_audio",
              {
                  WithDescription("获取定制声音列表"),
                  WithNumber("page", {DefaultNumber(1), Description("页码")}),
                  WithNumber("page_size", {DefaultNumber(10), Description("每页数量")}),
              });
  return tool;
}

mcp::ToolResponse ListCustomisedAudioManFunc(const orvane::CallContext& ctx,
                                             const mcp::CallToolRequest& request) {
  return CallEndpoint(ctx, &OrvaneOpenApiService::ListCustomisedAudioMan, ArgumentsOf(request));
}

}  // namespace tools
