#include "service/access_token.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "common/crypto/aes_gcm.hpp"
#include "common/path.hpp"
#include "model/account.hpp"
#include "model/record.hpp"
#include "platform/platform.hpp"
#include "service/response.hpp"

namespace service {
namespace {

constexpr const char* kCacheFileName = "access_token.json";
// Servers sharing a directory take this lock to renew one at a time.
constexpr const char* kLockFileName = "access_token.json.lock";
// Taken by those that waited out a holder of the first: one of them renews
// and the others find its file, rather than all renewing at the same moment
// and the last to write, not the token issued last, staying in the cache.
constexpr const char* kTakeoverLockFileName = "access_token.json.takeover.lock";
// A token reply is a few hundred bytes; a cache file far beyond that is not
// one, and reading it whole on every call would cost without end.
constexpr std::size_t kCacheFileLimit = std::size_t{1} << 20;
// A cached token is renewed this long before its expiry, so no call goes out
// with a token that runs out while the request is on its way.
constexpr std::int64_t kRenewMarginSeconds = 300;

// The token read from a token reply's "data": the members that hold what the
// record expects; anything else leaves the field empty.
Token TokenOf(base::Received reply, const std::optional<nlohmann::json>& data) {
  Token out{std::move(reply)};
  if (!data.has_value()) return out;
  if (const auto* token = model::FindMember(*data, "access_token");
      token != nullptr && token->is_string()) {
    out.access_token = token->get<std::string>();
  }
  if (const auto* expire = model::FindMember(*data, "expire_in");
      expire != nullptr && model::Check(*expire, model::Integer()) && !expire->is_null()) {
    out.expire_in = expire->get<std::int64_t>();
  }
  return out;
}

std::string CachePath(const std::string& source_dir) {
  // Asked on every tool call for the one configured directory.
  thread_local std::string last_dir, last_path;
  if (last_path.empty() || last_dir != source_dir) {
    last_path = common::JoinPath(source_dir, kCacheFileName);
    last_dir = source_dir;
  }
  return last_path;
}

std::string CryptoMessage(const common::crypto::CryptoError& error) {
  using common::crypto::Stage;
  switch (error.stage) {
    case Stage::kCipher:
      return "创建 AES cipher 失败：" + error.cause;
    case Stage::kGcm:
      return "创建 GCM 失败：" + error.cause;
    case Stage::kNonce:
      return "加密数据不完整，缺少 nonce";
    case Stage::kOpen:
      return "解密失败：" + error.cause;
    case Stage::kRandom:
      return "生成 nonce 失败：" + error.cause;
  }
  return {};
}

Token Failed(std::string error) {
  return Token{base::Refused({}, std::move(error))};
}

// What the cache file gives: its token, none when there is no file yet, or the
// error that makes the file unusable.
using CacheRead = base::Result<std::optional<Token>>;

// The last cache file this process read and found usable. Opening it costs a
// cipher set-up and a JSON parse on every tool call; the same bytes always
// open to the same result, so only a change of the bytes needs that work.
struct Remembered {
  std::string path;
  std::string key;
  std::string bytes;
  platform::FileStamp stamp;
  // The stamp alone vouches for the bytes: it was taken when the file was
  // already older than any file time tick, so every later write changes it.
  bool stamp_vouches = false;
  Token result;
};

std::mutex& RememberedMutex() {
  static std::mutex m;
  return m;
}

std::optional<Remembered>& RememberedRead() {
  static std::optional<Remembered> remembered;
  return remembered;
}

// File times tick coarsely (a few milliseconds, up to seconds on some file
// systems), so a file rewritten twice within one tick, even replaced by one
// that reuses the freed inode, could keep its stamp. A file younger than this
// is judged by its bytes instead.
constexpr std::chrono::nanoseconds kStampTickBound = std::chrono::seconds(2);

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool StampVouches(const platform::FileStamp& stamp, std::int64_t seen_at_ns) {
  const std::int64_t settled_before = seen_at_ns - kStampTickBound.count();
  return stamp.changed_ns <= settled_before && stamp.modified_ns <= settled_before;
}

// The remembered result when the file still has the stamp that vouches for it:
// one status call, no read.
std::optional<Token> RecallByStamp(const std::string& path, const std::string& key) {
  {
    std::lock_guard<std::mutex> lock(RememberedMutex());
    const std::optional<Remembered>& r = RememberedRead();
    if (!r || !r->stamp_vouches || r->path != path || r->key != key) return std::nullopt;
  }
  std::optional<platform::FileStamp> stamp = platform::StampOf(path);
  if (!stamp) return std::nullopt;
  std::lock_guard<std::mutex> lock(RememberedMutex());
  const std::optional<Remembered>& r = RememberedRead();
  if (!r || !r->stamp_vouches || r->stamp != *stamp || r->path != path || r->key != key) {
    return std::nullopt;
  }
  return r->result;
}

// The remembered result when the file read holds the remembered bytes; the
// entry then takes the read's stamp.
std::optional<Token> RecallByBytes(const std::string& path, const std::string& key,
                                   const platform::FileBytes& file, std::int64_t seen_at_ns) {
  std::lock_guard<std::mutex> lock(RememberedMutex());
  std::optional<Remembered>& r = RememberedRead();
  if (!r || r->bytes != file.bytes || r->path != path || r->key != key) return std::nullopt;
  r->stamp_vouches = file.stamp.has_value() && StampVouches(*file.stamp, seen_at_ns);
  if (file.stamp) r->stamp = *file.stamp;
  return r->result;
}

void Remember(const std::string& path, const std::string& key, platform::FileBytes file,
              std::int64_t seen_at_ns, const Token& result) {
  const bool vouches = file.stamp.has_value() && StampVouches(*file.stamp, seen_at_ns);
  std::lock_guard<std::mutex> lock(RememberedMutex());
  RememberedRead() =
      Remembered{path,    key,   std::move(file.bytes), file.stamp.value_or(platform::FileStamp{}),
                 vouches, result};
}

CacheRead ReadCache(const std::string& source_dir, const std::string& key) {
  const std::string path = CachePath(source_dir);
  if (std::optional<Token> known = RecallByStamp(path, key)) {
    return known;
  }
  // Taken before the read: a file older than the bound at this moment cannot
  // be rewritten later without a new stamp.
  const std::int64_t seen_at_ns = NowNs();
  platform::FileRead read = platform::ReadFile(path, kCacheFileLimit);
  if (!read && read.error().not_found) return std::optional<Token>();
  if (!read) return base::Fail(read.error().text);
  platform::FileBytes& file = read.value();
  if (std::optional<Token> same = RecallByBytes(path, key, file, seen_at_ns)) {
    return same;
  }
  common::crypto::CryptoResult opened = common::crypto::Open(key, file.bytes);
  if (!opened) return base::Fail(CryptoMessage(opened.error()));
  base::Result<Envelope> envelope = Envelope::Read(opened.value());
  if (!envelope) return base::Fail("解析 JSON 数据失败：" + envelope.error());
  const model::FieldType target = model::RecordOf(model::GetAccessTokenData());
  if (base::Status fits = envelope.value().CheckData(&target); !fits) {
    return base::Fail("解析数据字段失败：" + fits.error());
  }
  Token usable = TokenOf(base::Received{std::move(opened).value()}, envelope.value().data);
  Remember(path, key, std::move(file), seen_at_ns, usable);
  return std::optional<Token>(std::move(usable));
}

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The call's answer when the cache settles it: its token while that is not
// due, or its error when the file is there but unusable. nullopt: a token
// has to be fetched.
std::optional<Token> Settled(CacheRead cached) {
  if (!cached) return Failed(cached.error());
  std::optional<Token>& token = cached.value();
  if (!token || token->access_token.empty() ||
      NowSeconds() + kRenewMarginSeconds >= token->expire_in) {
    return std::nullopt;
  }
  return token;
}

// A renewal that outlasted the others' wait (a holder stalled, a slow token
// endpoint) finds the cache renewed behind its back. Writing its own token
// over a later one would hand every server the older token, which an open API
// that revokes older tokens refuses; the later one is taken instead.
std::optional<Token> NewerInCache(const std::string& source_dir, const std::string& key,
                                  const Token& fetched) {
  CacheRead now = ReadCache(source_dir, key);
  if (!now || !now.value() || !*now.value() || now.value()->access_token.empty() ||
      now.value()->expire_in <= fetched.expire_in) {
    return std::nullopt;
  }
  return std::move(now.value());
}

// The renewal lock of the directory, or, when its holder keeps it past the
// wait, the takeover lock among those that waited. A lock that cannot be
// opened at all is not tried twice.
platform::LockAttempt RenewalLock(const std::string& source_dir, std::chrono::milliseconds wait) {
  platform::LockAttempt held =
      platform::LockFile(common::JoinPath(source_dir, kLockFileName), wait);
  if (!held || held.value()) return held;
  return platform::LockFile(common::JoinPath(source_dir, kTakeoverLockFileName), wait);
}

}  // namespace

TokenCache TokenCacheFor(const config::Settings& settings, std::string host) {
  TokenCache cache;
  cache.client = ClientFor(settings, std::move(host));
  cache.app_id = settings.app_id;
  cache.app_secret = settings.app_secret;
  cache.source_dir = settings.source_dir;
  cache.key = settings.token_cache_key;
  return cache;
}

Token TokenCache::Get() const {
  std::optional<Token> settled = Settled(ReadCache(source_dir, key));
  // Several servers may share the directory. The first to find the token due
  // renews it under the lock; the others wait there and find the renewed file.
  // A lock that cannot be had (read-only directory, holders stuck past both
  // waits) leaves this server to renew on its own.
  platform::LockAttempt renewal = std::optional<platform::FileLock>();
  if (!settled) {
    renewal = RenewalLock(source_dir, renewal_wait);
    if (renewal && renewal.value()) settled = Settled(ReadCache(source_dir, key));
  }
  if (settled) return std::move(*settled);
  Token fetched = Fetch();
  if (!fetched) return fetched;
  if (std::optional<Token> newer = NewerInCache(source_dir, key, fetched)) return std::move(*newer);
  if (base::Status saved = Save(fetched.reply.body); !saved) {
    fetched.reply.status = std::move(saved);
  }
  return fetched;
}

// The token reply is read once, for its verdict and for the token.
Token TokenCache::Fetch() const {
  const nlohmann::json params = {{"app_id", app_id}, {"secret_key", app_secret}};
  ReadReply reply = client.ReadCall(endpoints::kAccessToken, Params(params));
  return TokenOf(std::move(reply.received), reply.envelope.data);
}

base::Status TokenCache::Save(const std::string& reply) const {
  common::crypto::CryptoResult sealed = common::crypto::Seal(key, reply);
  if (!sealed) return base::Fail(CryptoMessage(sealed.error()));
  if (base::Status written = platform::WriteFileAtomically(CachePath(source_dir), sealed.value());
      !written) {
    return base::Fail("保存 token 文件失败，请检查是否填写了 SOURCE_DIR 字段：" + written.error());
  }
  return base::Ok{};
}

}  // namespace service
