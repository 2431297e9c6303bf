// Each address of a fetch is asked once, also after a redirect on a connection that the server
// keeps open (ours never closes one), where Qt 6.4 has been seen to send a request again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/test_support.h"
#include "tests/update/network_test.h"
#include "update/manifest_fetch.h"
#include "update/package_download.h"

namespace zpx::update {
namespace {

using zpx::testing::http_answer;
using zpx::testing::NetworkTest;
using zpx::testing::TempDir;
using zpx::testing::test_pki;
using zpx::testing::TestServer;

constexpr int kRuns = 40;

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct FetchRow {
  const char* name;
  // Fetches `url` once; true when it got the body.
  std::function<bool(const std::string& url, const TempDir& scratch)> fetch;
  int target_pause_ms;  // between the five pieces of the redirect target's answer
};

void PrintTo(const FetchRow& row, std::ostream* out) { *out << row.name; }

bool fetch_manifest(const std::string& url, const TempDir&) {
  return fetch_latest({url, std::chrono::seconds(10), test_pki().ca_pem()}).has_value();
}

bool fetch_package(const std::string& url, const TempDir& scratch) {
  const auto file = scratch / "package.zip";
  download_package(url, file, {}, {std::chrono::seconds(10), test_pki().ca_pem()});
  return zpx::testing::read_file(file) == R"({"version":"0.9.1"})";
}

class OneRequestTest : public NetworkTest, public ::testing::WithParamInterface<FetchRow> {};

TEST_P(OneRequestTest, EachAddressIsRequestedOncePerFetch) {
  TestServer server(test_pki().localhost);
  server.answer("/dl/start", http_answer("302 Found", "", "Location: /dl/target\r\n"));
  server.answer("/dl/target", http_answer("200 OK", R"({"version":"0.9.1"})"));
  if (GetParam().target_pause_ms > 0)
    server.answer_in_pieces("/dl/target", GetParam().target_pause_ms);
  const TempDir scratch;
  for (int run = 1; run <= kRuns; ++run) {
    ASSERT_TRUE(GetParam().fetch(server.url("/dl/start"), scratch)) << "run " << run;
    const std::string requests = server.requests();
    ASSERT_EQ(count_of(requests, "GET /dl/start "), static_cast<std::size_t>(run))
        << "run " << run << ":\n"
        << requests;
    ASSERT_EQ(count_of(requests, "GET /dl/target "), static_cast<std::size_t>(run))
        << "run " << run << ":\n"
        << requests;
  }
}

INSTANTIATE_TEST_SUITE_P(Fetches, OneRequestTest,
                         ::testing::Values(FetchRow{"manifest", fetch_manifest, 0},
                                           FetchRow{"manifest_slow_target", fetch_manifest, 5},
                                           FetchRow{"package", fetch_package, 0},
                                           FetchRow{"package_slow_target", fetch_package, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::update
