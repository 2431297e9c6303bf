// The peak memory of the package download, and of the checks that read the package after it,
// for packages of growing size served by the update test server over HTTPS on 127.0.0.1: the
// body is streamed to the file, so the download's peak must not grow with the package.
// usage: download_memory [MB ...]   (default: 10 100)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/update/signing_fixture.h"
#include "tests/update/test_pki.h"
#include "tests/update/test_server.h"
#include "update/package_check.h"
#include "update/package_download.h"

namespace {

namespace fs = std::filesystem;

// The resident-set peak in KiB, from /proc.
long peak_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Starts a new peak from what is resident now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Phase {
  long before_kib = 0;
  long peak_kib = 0;
};

// In a child of its own, so that every size starts from the same memory: the peaks of the
// download, the digest and the signature check, written to `report`.
[[noreturn]] void measure(const std::string& url, const fs::path& file, const std::string& digest,
                          const std::string& signature, const std::string& public_key, int report) {
  Phase phases[3];
  double seconds = 0;
  try {
    reset_peak();
    phases[0].before_kib = peak_kib();
    const auto start = std::chrono::steady_clock::now();
    zpx::update::download_package(url, file, {},
                                  {std::chrono::seconds(180), zpx::testing::test_pki().ca_pem()});
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    phases[0].peak_kib = peak_kib();

    reset_peak();
    phases[1].before_kib = peak_kib();
    zpx::update::check_digest(file, digest);
    phases[1].peak_kib = peak_kib();

    reset_peak();
    phases[2].before_kib = peak_kib();
    zpx::update::check_signature(file, signature, public_key);
    phases[2].peak_kib = peak_kib();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "download_memory: %s\n", e.what());
    _exit(1);
  }
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%.2f %ld %ld %ld %ld %ld %ld\n", seconds,
                              phases[0].before_kib, phases[0].peak_kib, phases[1].before_kib,
                              phases[1].peak_kib, phases[2].before_kib, phases[2].peak_kib);
  (void)!write(report, line, static_cast<std::size_t>(n));
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {10, 100};

  const zpx::testing::SigningKey key;
  std::printf("%8s %8s %12s %12s %12s %12s\n", "MB", "seconds", "download KiB", "growth KiB",
              "sha256 grow", "sign grow");
  for (const long mb : sizes) {
    const zpx::testing::TempDir scratch;
    std::string body(static_cast<std::size_t>(mb) * 1000 * 1000, '\0');
    for (std::uint32_t x = 1, i = 0; i < body.size(); ++i) {
      x = x * 1664525u + 1013904223u;
      body[i] = static_cast<char>(x >> 24);
    }
    const std::string digest = zpx::testing::sha256_of(body);
    const std::string signature = key.sign_base64(body);
    zpx::testing::TestServer server(zpx::testing::test_pki().localhost);
    server.answer("/dl/ZPX-env.zip", zpx::testing::http_answer("200 OK", body));
    body.clear();
    body.shrink_to_fit();

    int report[2];
    if (pipe(report) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      measure(server.url("/dl/ZPX-env.zip"), scratch / "ZPX-env.zip", digest, signature,
              key.public_key_base64(), report[1]);
    }
    close(report[1]);
    char line[256] = {};
    const ssize_t got = read(report[0], line, sizeof line - 1);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = 0;
    long d0 = 0, d1 = 0, h0 = 0, h1 = 0, s0 = 0, s1 = 0;
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line, "%lf %ld %ld %ld %ld %ld %ld", &seconds, &d0, &d1, &h0, &h1, &s0, &s1) !=
            7) {
      std::fprintf(stderr, "download_memory: the %ld MB run failed\n", mb);
      return 1;
    }
    std::printf("%8ld %8.2f %12ld %12ld %12ld %12ld\n", mb, seconds, d1, d1 - d0, h1 - h0, s1 - s0);
  }
  std::printf(
      "download KiB: the process's resident peak during the download; growth: above "
      "the resident size before it.\nsha256 and sign grow: the same for the two checks "
      "that read the package (the signature check maps the file).\n");
  return 0;
}
