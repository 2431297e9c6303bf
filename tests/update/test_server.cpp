#include "tests/update/test_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace zpx::testing {

std::string http_answer(std::string_view status, std::string_view body, std::string_view headers) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n" + std::string(headers) + "\r\n" + std::string(body);
}

TestServer::TestServer(const ServerIdentity& identity) : scheme_("https") {
  start({"tls", identity.chain.string(), identity.key.string()});
}

TestServer::TestServer(std::string_view mode) : scheme_(mode == "plain" ? "http" : "https") {
  start({std::string(mode)});
}

void TestServer::start(const std::vector<std::string>& args) {
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> strings{ZPX_UPDATE_TEST_SERVER, root_.path().string()};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  input_ = in_pipe[1];

  std::string line;
  pollfd ready{out_pipe[0], POLLIN, 0};
  char c = 0;
  while (c != '\n' && poll(&ready, 1, 10000) == 1 && read(out_pipe[0], &c, 1) == 1) line += c;
  close(out_pipe[0]);
  port_ = std::atoi(line.c_str());
  if (port_ <= 0) throw std::runtime_error("the test server did not start");
}

TestServer::~TestServer() {
  // Closing its input ends the server; a kill only if it does not go.
  close(input_);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string TestServer::url(std::string_view path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestServer::answer(std::string_view path, std::string_view raw, int nth) {
  std::string file = "www" + std::string(path);
  if (nth > 0) file += "@" + std::to_string(nth);
  write_file(root_ / file, raw);
}

void TestServer::answer_in_pieces(std::string_view path, int pause_ms) {
  write_file(root_ / ("www" + std::string(path) + ".pieces"), std::to_string(pause_ms));
}

void TestServer::close_after(std::string_view path) {
  write_file(root_ / ("www" + std::string(path) + ".close"), "");
}

std::string TestServer::requests() const {
  const auto log = root_ / "requests.log";
  return std::filesystem::exists(log) ? read_file(log) : std::string();
}

}  // namespace zpx::testing
