#pragma once

// Sending a local file to the storage address the open API hands out: which
// files may go (the settings' upload folders and size cap), and the transfer
// itself, with the open API's TLS settings.

#include <string>

#include "base/result.hpp"
#include "common/http/upload.hpp"
#include "config/config.hpp"
#include "platform/upload_file.hpp"

namespace service {

using LocalFile = platform::UploadFile;
using LocalFileRefusal = platform::UploadRefusal;
using UploadWatch = common::http::UploadWatch;
using UploadReceipt = common::http::UploadReceipt;

// The file at `path` opened for upload, if the settings' rules admit it.
base::Result<LocalFile, LocalFileRefusal> OpenForUpload(const std::string& path,
                                                        const config::Settings& settings);

// PUTs `file` to `sign_url` with `mime_type`. Plain http is taken only when
// `open_api_host` is itself plain http; the open API's CA file applies.
base::Result<UploadReceipt> SendFile(const std::string& sign_url, const std::string& mime_type,
                                     const LocalFile& file, const config::Settings& settings,
                                     const std::string& open_api_host,
                                     const UploadWatch& watch = {});

// The address as a result or a log may show it: without its query.
std::string ShownAddress(const std::string& sign_url);

}  // namespace service
