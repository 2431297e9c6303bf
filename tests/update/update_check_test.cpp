#include "update/update_check.h"

#include <optional>

#include "base/json_reader.h"
#include "tests/update/network_test.h"

namespace zpx::update {
namespace {

using zpx::testing::http_answer;
using zpx::testing::NetworkTest;
using zpx::testing::test_pki;
using zpx::testing::TestServer;

class UpdateCheckTest : public NetworkTest {};

std::string ok(std::string_view body) { return http_answer("200 OK", body); }
const std::string kNotFound = http_answer("404 Not Found", "");
const std::string kUnavailable = http_answer("503 Service Unavailable", R"({"version":"9.9"})");

// ---- update_available through a real HTTPS server.

struct AvailableRow {
  const char* name;
  const char* body;
  bool available;
};

void PrintTo(const AvailableRow& row, std::ostream* out) { *out << row.name; }

class UpdateAvailableTest : public NetworkTest,
                            public ::testing::WithParamInterface<AvailableRow> {};

TEST_P(UpdateAvailableTest, GivesTheManifestOnlyWhenNewer) {
  TestServer server(test_pki().localhost);
  server.answer("/dl/version.json", ok(GetParam().body));
  const std::optional<json> manifest = update_available(settings_for(server));
  ASSERT_EQ(manifest.has_value(), GetParam().available);
  if (manifest) {
    EXPECT_EQ(manifest->dump(), parse_json(GetParam().body)->dump());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, UpdateAvailableTest,
    ::testing::Values(
        AvailableRow{"newer", R"({"version":"0.9","url":"https://x.invalid/p.zip","notes":"n"})",
                     true},
        AvailableRow{"newer_without_notes",
                     R"({"version":"0.8.4","url":"https://x.invalid/p.zip"})", true},
        AvailableRow{"newer_by_a_zero_part", R"({"version":"0.8.3.0"})", true},
        AvailableRow{"newer_as_a_number", R"({"version":0.9})", true},
        AvailableRow{"equal", R"({"version":"0.8.3","notes":"n"})", false},
        AvailableRow{"older", R"({"version":"0.8","notes":"n"})", false},
        AvailableRow{"suffixed", R"({"version":"1.0-beta"})", false},
        AvailableRow{"version_a_list", R"({"version":["1","0"]})", false},
        AvailableRow{"version_null", R"({"version":null,"notes":"n"})", false},
        AvailableRow{"without_version", R"({"notes":"n","url":"https://x.invalid/p.zip"})", false},
        AvailableRow{"empty_object", "{}", false},
        AvailableRow{"not_an_object", R"([{"version":"9"}])", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, UpdateAvailableGivesNothingWithoutAManifest) {
  TestServer server(test_pki().localhost);
  server.answer("/dl/version.json", kUnavailable);
  EXPECT_FALSE(update_available(settings_for(server)).has_value());
}

// ---- The version report: two requests, each judged by itself.

struct ReportRow {
  const char* name;
  std::string first;   // the answer to the first request
  std::string second;  // and to the second
  const char* line;
};

void PrintTo(const ReportRow& row, std::ostream* out) { *out << row.name; }

class VersionReportTest : public NetworkTest, public ::testing::WithParamInterface<ReportRow> {};

TEST_P(VersionReportTest, JudgesEachRequestByItself) {
  TestServer server(test_pki().localhost);
  server.answer("/dl/version.json", GetParam().first, 1);
  server.answer("/dl/version.json", GetParam().second, 2);
  EXPECT_EQ(version_report(settings_for(server)), GetParam().line);
  const std::string requests = server.requests();
  std::size_t count = 0;
  for (auto at = requests.find("GET "); at != std::string::npos;
       at = requests.find("GET ", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u) << requests;
}

const std::string kNewer = ok(R"({"version":"0.9","notes":"n"})");

INSTANTIATE_TEST_SUITE_P(
    Answers, VersionReportTest,
    ::testing::Values(
        ReportRow{"newer", kNewer, kNewer, "현재 v0.8.3 · 원격 0.9 · 업데이트 있음"},
        ReportRow{"equal", ok(R"({"version":"0.8.3"})"), ok(R"({"version":"0.8.3"})"),
                  "현재 v0.8.3 · 원격 0.8.3 · 업데이트 없음"},
        ReportRow{"suffixed", ok(R"({"version":"1.0-beta"})"), ok(R"({"version":"1.0-beta"})"),
                  "현재 v0.8.3 · 원격 1.0-beta · 업데이트 없음"},
        ReportRow{"version_as_a_number", ok(R"({"version":0.9})"), ok(R"({"version":0.9})"),
                  "현재 v0.8.3 · 원격 0.9 · 업데이트 있음"},
        ReportRow{"version_missing", ok(R"({"notes":"n"})"), ok(R"({"notes":"n"})"),
                  "현재 v0.8.3 · 원격 ? · 업데이트 없음"},
        ReportRow{"version_null", ok(R"({"version":null})"), ok(R"({"version":null})"),
                  "현재 v0.8.3 · 원격 ? · 업데이트 없음"},
        ReportRow{"empty_object", ok("{}"), ok("{}"), "현재 v0.8.3 · 원격 ? · 업데이트 없음"},
        ReportRow{"control_characters_shown_as_replacements",
                  ok(R"({"version":"0.9\u001b[2J\n\u009b1m"})"), kNewer,
                  "현재 v0.8.3 · 원격 0.9\uFFFD[2J\uFFFD\uFFFD1m · 업데이트 있음"},
        ReportRow{"byte_order_mark", ok("\xEF\xBB\xBF{\"version\":\"0.9\"}"),
                  ok("\xEF\xBB\xBF{\"version\":\"0.9\"}"), "현재 v0.8.3 · 원격 ? · 업데이트 없음"},
        ReportRow{"both_fail", kNotFound, kNotFound, "현재 v0.8.3 · 원격 ? · 업데이트 없음"},
        ReportRow{"only_second_succeeds", kUnavailable, kNewer,
                  "현재 v0.8.3 · 원격 ? · 업데이트 있음"},
        ReportRow{"only_first_succeeds", kNewer, kUnavailable,
                  "현재 v0.8.3 · 원격 0.9 · 업데이트 없음"},
        ReportRow{"first_older_second_newer", ok(R"({"version":"0.8"})"), kNewer,
                  "현재 v0.8.3 · 원격 0.8 · 업데이트 있음"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheckTest, ReportWithTheDefaultAddressFindsNothing) {
  if (!UPDATE_BASE_URL.ends_with(".invalid")) {
    GTEST_SKIP() << "built for a real update server: " << UPDATE_BASE_URL;
  }
  EXPECT_EQ(version_report(), "현재 v0.8.3 · 원격 ? · 업데이트 없음");
}

}  // namespace
}  // namespace zpx::update
