/*
 * Ties uploads to the settings and leaves the work to the platform and HTTP layers. A path goes
 * through OpenForUpload first, since SendFile takes the LocalFile that it yields. SendFile then
 * draws its options from the settings and that file's size.
 */
#include "service/upload.hpp"

#include "base/ascii.hpp"
#include "common/url.hpp"
#include "platform/platform.hpp"

namespace service {

base::Result<LocalFile, LocalFileRefusal> OpenForUpload(const std::string& path,
                                                        const config::Settings& settings) {
  return platform::OpenUploadFile(path, {settings.upload_roots, settings.upload_max_bytes});
}

base::Result<UploadReceipt> SendFile(const std::string& sign_url, const std::string& mime_type,
                                     const LocalFile& file, const config::Settings& settings,
                                     const std::string& open_api_host, const UploadWatch& watch) {
  common::http::UploadOptions options;
  options.content_type = mime_type;
  options.extra_ca_file = settings.open_api_ca_file;
  options.allow_plain_http = base::EqualsIgnoringAsciiCase(common::SchemeOf(open_api_host), "http");
  options.total = common::http::UploadTimeLimit(file.size());
  // A first stop signal ends the transfer with its error, which is answered
  // before the process ends.
  UploadWatch watched = watch;
  // The caller's own stop is copied into the lambda and tested before it is called, because a
  // default watch may leave it empty.
  watched.stop = [asked = watch.stop] { return platform::StopRequested() || (asked && asked()); };
  return common::http::PutFile(sign_url, file, options, watched);
}

std::string ShownAddress(const std::string& sign_url) {
  return common::http::AddressWithoutQuery(sign_url);
}

}  // namespace service
