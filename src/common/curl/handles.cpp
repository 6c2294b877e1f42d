#include "common/curl/handles.hpp"

#include <array>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace common::curl {
namespace {
struct Pool;
}  // namespace

// A lent handle with the header lines it sends, kept together so that the
// list outlives every transfer that may still point at it.
struct Easy::Kept {
  CURL* handle = nullptr;
  Pool* home = nullptr;
  bool configured = false;
  std::string header_text;  // what `lines` was built from
  HeaderList lines;
  std::string url_text;  // what `url` was parsed from, with `url_flags`
  unsigned url_flags = 0;
  Url url;
  bool discard = false;
  bool progress = false;  // the progress callback is on
};

namespace {

// The caches shared by the handles of one extra CA file, the locks libcurl
// asks for while several threads use them, and the idle handles.
struct Pool {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex idle_mutex;
  std::vector<Easy::Kept*> idle;
};

// A few idle handles cover the calls that run at once; handles beyond that
// are freed rather than kept for a burst that may not come again.
constexpr size_t kKeptIdle = 8;

// A longer address (a GET carrying a huge argument) is left for libcurl to
// parse: kept, its text and parsed form would hold it twice more, beside
// libcurl's own copies, until the handle's next transfer.
constexpr size_t kKeptUrlBytes = 16384;

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Pool*>(user)->locks[data].lock();
}

void Unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<Pool*>(user)->locks[data].unlock();
}

void GlobalInit() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)result;
}

Pool* NewPool() {
  auto* pool = new Pool;
  pool->share = curl_share_init();
  if (pool->share == nullptr) return pool;
  curl_share_setopt(pool->share, CURLSHOPT_LOCKFUNC, Lock);
  curl_share_setopt(pool->share, CURLSHOPT_UNLOCKFUNC, Unlock);
  curl_share_setopt(pool->share, CURLSHOPT_USERDATA, pool);
  curl_share_setopt(pool->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(pool->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(pool->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  return pool;
}

Pool& PoolFor(const std::string& extra_ca_file) {
  // Never freed: a call still running on another thread while the process
  // exits must not find its cache gone, and the OS closes the sockets anyway.
  static std::mutex mutex;
  static auto* pools = new std::map<std::string, Pool*>;
  std::lock_guard lock(mutex);
  Pool*& pool = (*pools)[extra_ca_file];
  if (pool == nullptr) pool = NewPool();
  return *pool;
}

Easy::Kept* TakeIdle(Pool& pool) {
  std::lock_guard lock(pool.idle_mutex);
  if (pool.idle.empty()) return nullptr;
  Easy::Kept* kept = pool.idle.back();
  pool.idle.pop_back();
  return kept;
}

Easy::Kept* MakeHandle(Pool& pool) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) return nullptr;
  if (pool.share != nullptr) curl_easy_setopt(handle, CURLOPT_SHARE, pool.share);
  auto* kept = new Easy::Kept;
  kept->handle = handle;
  kept->home = &pool;
  return kept;
}

void GiveBack(Easy::Kept* kept) {
  Pool& pool = *kept->home;
  {
    std::lock_guard lock(pool.idle_mutex);
    if (!kept->discard && pool.idle.size() < kKeptIdle) {
      pool.idle.push_back(kept);
      return;
    }
  }
  curl_easy_cleanup(kept->handle);
  delete kept;
}

}  // namespace

bool HeaderList::Append(const char* line) {
  curl_slist* grown = curl_slist_append(head_.get(), line);
  if (grown == nullptr) return false;
  // The same list when it had lines already; the one to own when it had none.
  (void)head_.release();
  head_.reset(grown);
  return true;
}

Easy::Easy(const std::string& extra_ca_file) {
  GlobalInit();
  Pool& pool = PoolFor(extra_ca_file);
  kept_ = TakeIdle(pool);
  if (kept_ == nullptr) kept_ = MakeHandle(pool);
}

Easy::~Easy() {
  if (kept_ != nullptr) GiveBack(kept_);
}

CURL* Easy::get() const {
  return kept_ != nullptr ? kept_->handle : nullptr;
}

bool Easy::fresh() const {
  return !kept_->configured;
}

void Easy::Configured() {
  kept_->configured = true;
}

void Easy::Discard() {
  kept_->discard = true;
}

bool Easy::SwitchProgress(bool on) {
  if (kept_->progress == on) return false;
  kept_->progress = on;
  return true;
}

bool Easy::SendHeaderLines(std::string_view lines) {
  if (kept_->header_text == lines) return true;
  // NUL-ended copies of the lines, read in place by libcurl's list builder.
  std::string text(lines);
  for (char& c : text) {
    if (c == '\n') c = '\0';
  }
  HeaderList list;
  for (size_t start = 0; start < text.size();
       start += std::char_traits<char>::length(&text[start]) + 1) {
    if (!list.Append(&text[start])) {
      curl_easy_setopt(kept_->handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
      kept_->lines = HeaderList();
      kept_->header_text.clear();
      return false;
    }
  }
  curl_easy_setopt(kept_->handle, CURLOPT_HTTPHEADER, list.get());
  kept_->lines = std::move(list);
  kept_->header_text.assign(lines);
  return true;
}

CURLU* Easy::ParsedUrl(const std::string& url, unsigned flags) {
  if (kept_->url && kept_->url_text == url && kept_->url_flags == flags) return kept_->url.get();
  kept_->url.reset();
  if (url.size() > kKeptUrlBytes) {
    kept_->url_text.clear();
    return nullptr;
  }
  Url parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), flags) != CURLUE_OK) {
    return nullptr;
  }
  kept_->url = std::move(parsed);
  kept_->url_text = url;
  kept_->url_flags = flags;
  return kept_->url.get();
}

std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return "";
  std::string copy(text);
  curl_free(text);
  return copy;
}

}  // namespace common::curl
