/* The floor a stdio MCP server is measured against: it does only the work no
 * server can skip. It writes the banner, then answers each request line with
 * canned bytes carrying the request's raw id, found by a plain scan (no JSON
 * parser), one write(2) per answer, each before the next line is looked at.
 *
 * Built twice: without libcurl as the floor for spawn, ping, pipelined pings
 * and tools/list; with -DFLOOR_HTTP as the floor for tools/call, where a call
 * is one GET of $OPENAPI_HOST/open/v1/user_info over one keep-alive libcurl
 * handle (token from $FLOOR_TOKEN, CA from $OPENAPI_CA_FILE) and the reply
 * body comes back as the text result.
 *
 * The initialize and tools/list results are the server's own bytes, captured
 * at build time into floor_answers.h. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "floor_answers.h" /* kInitializeResult, kToolsListResult */

#ifdef FLOOR_HTTP
#include <curl/curl.h>
#endif

static const char kBanner[] = "start orvane mcp server !\n";

static char *out;
static size_t out_len, out_cap;

static void put(const char *bytes, size_t n) {
  if (out_len + n > out_cap) {
    while (out_len + n > out_cap) out_cap = out_cap ? out_cap * 2 : 1 << 16;
    out = realloc(out, out_cap);
    if (!out) _exit(3);
  }
  memcpy(out + out_len, bytes, n);
  out_len += n;
}

static void puts_(const char *text) { put(text, strlen(text)); }

static void flush_out(void) {
  size_t done = 0;
  while (done < out_len) {
    ssize_t n = write(1, out + done, out_len - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      _exit(2);
    }
    done += (size_t)n;
  }
  out_len = 0;
}

/* The raw token after "key": up to the next ',' or '}' (ids and methods in
 * the requests the benchmark sends carry neither). */
static int find_raw(const char *line, size_t len, const char *key, const char **at, size_t *n) {
  size_t key_len = strlen(key);
  for (size_t i = 0; i + key_len <= len; ++i) {
    if (memcmp(line + i, key, key_len) != 0) continue;
    size_t start = i + key_len, end = start;
    while (end < len && line[end] != ',' && line[end] != '}') ++end;
    *at = line + start;
    *n = end - start;
    return 1;
  }
  return 0;
}

#ifdef FLOOR_HTTP
static CURL *easy;
static char *body;
static size_t body_len, body_cap;

static size_t on_body(char *data, size_t size, size_t count, void *user) {
  (void)user;
  size_t n = size * count;
  if (body_len + n > body_cap) {
    while (body_len + n > body_cap) body_cap = body_cap ? body_cap * 2 : 4096;
    body = realloc(body, body_cap);
    if (!body) return 0;
  }
  memcpy(body + body_len, data, n);
  body_len += n;
  return n;
}

static void setup_http(void) {
  static char url[1024], token_header[512];
  const char *host = getenv("OPENAPI_HOST"), *token = getenv("FLOOR_TOKEN");
  const char *ca = getenv("OPENAPI_CA_FILE");
  curl_global_init(CURL_GLOBAL_DEFAULT);
  easy = curl_easy_init();
  snprintf(url, sizeof url, "%s/open/v1/user_info?", host ? host : "");
  snprintf(token_header, sizeof token_header, "access_token: %s", token ? token : "");
  struct curl_slist *headers = curl_slist_append(NULL, token_header);
  headers = curl_slist_append(headers, "User-Agent: mcp");
  curl_easy_setopt(easy, CURLOPT_URL, url);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  if (ca && *ca) curl_easy_setopt(easy, CURLOPT_CAINFO, ca);
}

/* The reply body as a JSON string's content. */
static void put_escaped(const char *text, size_t n) {
  static const char hex[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = (unsigned char)text[i];
    if (c == '"' || c == '\\') {
      char pair[2] = {'\\', (char)c};
      put(pair, 2);
    } else if (c < 0x20) {
      char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
      put(escape, 6);
    } else {
      put((const char *)&text[i], 1);
    }
  }
}

static void call_result(void) {
  body_len = 0;
  CURLcode result = curl_easy_perform(easy);
  puts_("{\"content\":[{\"text\":\"");
  if (result == CURLE_OK) put_escaped(body, body_len);
  puts_("\",\"type\":\"text\"}]");
  puts_(result == CURLE_OK ? "}" : ",\"isError\":true}");
}
#else
static const char kCannedCall[] = "{\"content\":[{\"text\":\"{}\",\"type\":\"text\"}]}";
static void setup_http(void) {}
static void call_result(void) { puts_(kCannedCall); }
#endif

static void answer(const char *line, size_t len) {
  const char *id, *method;
  size_t id_len, method_len;
  if (!find_raw(line, len, "\"id\":", &id, &id_len)) return; /* a notification */
  if (!find_raw(line, len, "\"method\":", &method, &method_len)) return;
  puts_("{\"jsonrpc\":\"2.0\",\"id\":");
  put(id, id_len);
  puts_(",\"result\":");
  if (method_len == 12 && memcmp(method, "\"initialize\"", 12) == 0) {
    puts_(kInitializeResult);
  } else if (method_len == 12 && memcmp(method, "\"tools/list\"", 12) == 0) {
    puts_(kToolsListResult);
  } else if (method_len == 12 && memcmp(method, "\"tools/call\"", 12) == 0) {
    call_result();
  } else {
    puts_("{}");
  }
  puts_("}\n");
  flush_out();
}

int main(void) {
  put(kBanner, sizeof kBanner - 1);
  flush_out();
  setup_http();
  size_t cap = 1 << 20, len = 0;
  char *in = malloc(cap);
  if (!in) return 3;
  for (;;) {
    if (len == cap) {
      cap *= 2;
      in = realloc(in, cap);
      if (!in) return 3;
    }
    ssize_t n = read(0, in + len, cap - len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    len += (size_t)n;
    size_t start = 0;
    for (char *nl; (nl = memchr(in + start, '\n', len - start)) != NULL;) {
      size_t end = (size_t)(nl - in);
      answer(in + start, end - start);
      start = end + 1;
    }
    memmove(in, in + start, len - start);
    len -= start;
  }
}
