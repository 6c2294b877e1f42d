#include "common/curl_handles.hpp"

#include <array>
#include <map>
#include <mutex>
#include <vector>

namespace common::curl {
namespace {

// A share handle and the locks libcurl asks for while several threads use it.
struct SharedCache {
  CURLSH* handle = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<SharedCache*>(user)->locks[data].lock();
}

void Unlock(CURL*, curl_lock_data data, void* user) {
  static_cast<SharedCache*>(user)->locks[data].unlock();
}

void GlobalInit() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  (void)result;
}

SharedCache* NewSharedCache() {
  auto* cache = new SharedCache;
  cache->handle = curl_share_init();
  if (cache->handle == nullptr) return cache;
  curl_share_setopt(cache->handle, CURLSHOPT_LOCKFUNC, Lock);
  curl_share_setopt(cache->handle, CURLSHOPT_UNLOCKFUNC, Unlock);
  curl_share_setopt(cache->handle, CURLSHOPT_USERDATA, cache);
  curl_share_setopt(cache->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(cache->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(cache->handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  return cache;
}

CURLSH* SharedHandle(const std::string& extra_ca_file) {
  // Never freed: a call still running on another thread while the process
  // exits must not find its cache gone, and the OS closes the sockets anyway.
  static std::mutex mutex;
  static auto* caches = new std::map<std::string, SharedCache*>;
  std::lock_guard lock(mutex);
  SharedCache*& cache = (*caches)[extra_ca_file];
  if (cache == nullptr) cache = NewSharedCache();
  return cache->handle;
}

// Idle easy handles. A few cover the calls that run at once; handles beyond
// that are freed rather than kept for a burst that may not come again.
class IdleHandles {
 public:
  CURL* Take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        CURL* handle = idle_.back();
        idle_.pop_back();
        return handle;
      }
    }
    return curl_easy_init();
  }

  void Give(CURL* handle) {
    // Settings point into the finished transfer's state; none may survive it.
    // The share stays attached, and is set anew by the next lender.
    curl_easy_reset(handle);
    {
      std::lock_guard lock(mutex_);
      if (idle_.size() < kKept) {
        idle_.push_back(handle);
        return;
      }
    }
    curl_easy_cleanup(handle);
  }

 private:
  static constexpr size_t kKept = 8;
  std::mutex mutex_;
  std::vector<CURL*> idle_;
};

IdleHandles& Idle() {
  // Never freed, like the caches the handles are attached to.
  static auto* idle = new IdleHandles;
  return *idle;
}

}  // namespace

HeaderList::~HeaderList() {
  curl_slist_free_all(head_);
}

bool HeaderList::Append(const std::string& line) {
  curl_slist* grown = curl_slist_append(head_, line.c_str());
  if (grown == nullptr) return false;
  head_ = grown;
  return true;
}

Easy::Easy(const std::string& extra_ca_file) {
  GlobalInit();
  handle_ = Idle().Take();
  if (handle_ == nullptr) return;
  if (CURLSH* share = SharedHandle(extra_ca_file)) curl_easy_setopt(handle_, CURLOPT_SHARE, share);
}

Easy::~Easy() {
  if (handle_ != nullptr) Idle().Give(handle_);
}

std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return "";
  std::string copy(text);
  curl_free(text);
  return copy;
}

}  // namespace common::curl
