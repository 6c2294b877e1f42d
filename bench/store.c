/* The upload benchmark's peer on 127.0.0.1: a fake object store that takes a
 * PUT's body and throws it away, and just enough of the open API for
 * upload_file (a token, and create_upload_url handing out a slot on this
 * store). One connection at a time, "Connection: close" on every answer.
 * Prints its port, then for every PUT one line "put BYTES NANOSECONDS" (first
 * body byte to last), until its standard input closes.
 *
 *   store
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* Set once in main, before the accept loop starts; serve puts it into the upload address it hands
   out. */
static int port;

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Loops because send may take only part of the data. On an error it gives up silently, so callers
   never learn that an answer was cut short. MSG_NOSIGNAL turns a client that has hung up into a
   failed send instead of a SIGPIPE that would end the process. */
static void send_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return;
    data += sent;
    size -= (size_t)sent;
  }
}

static void answer(int fd, const char* body) {
  char head[256];
  int length = snprintf(head, sizeof head,
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                        "Content-Length: %zu\r\nConnection: close\r\n\r\n",
                        strlen(body));
  send_all(fd, head, (size_t)length);
  send_all(fd, body, strlen(body));
}

/* The value of header `name` in the header section `head`, or NULL. */
static const char* header(const char* head, const char* name) {
  /* The search starts at the first line break, which passes over the request line. The ':' check
     keeps a longer header name from matching its prefix. The value is not cut at its line's end,
     so callers must stop by themselves, as atoll does at the CR. */
  size_t length = strlen(name);
  for (const char* line = strstr(head, "\r\n"); line != NULL; line = strstr(line + 2, "\r\n")) {
    if (strncasecmp(line + 2, name, length) == 0 && line[2 + length] == ':') {
      const char* value = line + 3 + length;
      while (*value == ' ') ++value;
      return value;
    }
  }
  return NULL;
}

static void serve(int fd) {
  /* Static, so the megabyte stays off the stack and is shared by successive calls; that works
     because connections are served one after another. */
  static char buffer[1 << 20];
  size_t have = 0;
  char* end = NULL;
  while (end == NULL) {
    /* One byte is held back for the terminator that strstr needs. A head that fills the buffer
       without a blank line is dropped unanswered. */
    ssize_t got = recv(fd, buffer + have, sizeof buffer - 1 - have, 0);
    if (got <= 0) return;
    have += (size_t)got;
    buffer[have] = '\0';
    end = strstr(buffer, "\r\n\r\n");
    if (end == NULL && have == sizeof buffer - 1) return;
  }
  *end = '\0';
  const char* length_text = header(buffer, "Content-Length");
  long long length = length_text ? atoll(length_text) : 0;
  const char* expect = header(buffer, "Expect");
  /* A client that sent this header may hold its body back until the interim answer arrives, so it
     must go out before the body is read. */
  if (expect != NULL && strncasecmp(expect, "100-continue", 12) == 0) {
    send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25);
  }
  /* Body bytes that came in with the head: with 300 received and the blank line starting at offset
     196, 300 - 200 = 100 are already here. */
  long long body = (long long)(have - (size_t)(end + 4 - buffer));
  if (strncmp(buffer, "PUT ", 4) == 0) {
    /* The clock starts after the head is parsed and stops before the answer is sent. A connection
       that breaks off midway returns without a "put" line. */
    long long started = now_ns();
    while (body < length) {
      ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      body += got;
    }
    long long took = now_ns() - started;
    answer(fd, "");
    printf("put %lld %lld\n", body, took);
    fflush(stdout);
    return;
  }
  while (body < length) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    body += got;
  }
  if (strncmp(buffer, "POST /open/v1/access_token", 26) == 0) {
    char reply[256];
    snprintf(reply, sizeof reply,
             "{\"code\":0,\"msg\":\"ok\",\"data\":{\"access_token\":\"bench-token\","
             "\"expire_in\":%lld}}",
             (long long)time(NULL) + 86400);
    answer(fd, reply);
  } else if (strncmp(buffer, "GET /open/v1/common/create_upload_url", 37) == 0) {
    /* Matching by prefix lets any query string through. The address points back at this listener,
       and serve takes a PUT on any path, so the signature is not checked. */
    char reply[512];
    snprintf(reply, sizeof reply,
             "{\"code\":0,\"msg\":\"ok\",\"data\":{\"sign_url\":\"http://127.0.0.1:%d/bucket/"
             "bench.bin?Signature=bench\",\"full_path\":\"p/bench.bin\",\"key\":\"k\","
             "\"mime_type\":\"application/octet-stream\",\"file_id\":\"f-1\"}}",
             port);
    answer(fd, reply);
  } else {
    answer(fd, "{\"code\":404,\"msg\":\"not here\"}");
  }
}

int main(void) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in address = {0};
  address.sin_family = AF_INET;
  /* The port stays zero from the initializer, so the system picks a free one; getsockname then
     reads it back for printing. */
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
      listen(listener, 16) != 0 || getsockname(listener, (struct sockaddr*)&address, &size) != 0) {
    perror("store");
    return 1;
  }
  port = ntohs(address.sin_port);
  printf("%d\n", port);
  fflush(stdout);
  struct pollfd watch[2] = {{listener, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    if (poll(watch, 2, -1) < 0) continue;
    /* Any event counts, since a closed pipe may report a hangup without POLLIN. Bytes that do
       arrive are discarded; only end of input or an error ends the program. */
    if (watch[1].revents != 0) {
      char sink[64];
      if (read(STDIN_FILENO, sink, sizeof sink) <= 0) return 0;
    }
    if (watch[0].revents & POLLIN) {
      int fd = accept(listener, NULL, NULL);
      if (fd < 0) continue;
      serve(fd);
      shutdown(fd, SHUT_WR);
      close(fd);
    }
  }
}
