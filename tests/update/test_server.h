// The update test server (test_server_main.cpp) as a child process of the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/update/test_pki.h"

namespace zpx::testing {

// An HTTP/1.1 answer with a Content-Length that fits `body`.
std::string http_answer(std::string_view status, std::string_view body,
                        std::string_view headers = "");

class TestServer {
 public:
  // TLS with `identity`.
  explicit TestServer(const ServerIdentity& identity);
  // "plain" (HTTP without TLS) or "silent" (accepts, never answers).
  explicit TestServer(std::string_view mode);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  // "https://127.0.0.1:{port}{path}", or http:// for a plain server.
  std::string url(std::string_view path) const;

  // The raw answer to every request of `path`, or only to its `nth` request (1-based).
  void answer(std::string_view path, std::string_view raw, int nth = 0);
  // The answers to `path` go out in pieces, `pause_ms` apart.
  void answer_in_pieces(std::string_view path, int pause_ms);

  // The server closes the connection after each answer to `path`.
  void close_after(std::string_view path);

  // The heads of the requests received so far, each followed by an empty line.
  std::string requests() const;

 private:
  void start(const std::vector<std::string>& args);

  TempDir root_;
  std::string scheme_;
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0;
};

}  // namespace zpx::testing
