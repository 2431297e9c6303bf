// The version report when the environment asks for a locale with a decimal comma: the
// application object takes the locale from the environment, the manifest's number must not.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/decimal_comma_locale.h"
#include "tests/update/network_test.h"
#include "update/update_check.h"

namespace zpx::update {
namespace {

using zpx::testing::http_answer;
using zpx::testing::NetworkTest;
using zpx::testing::test_pki;
using zpx::testing::TestServer;

class DecimalCommaReportTest : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    const std::optional<std::string> locale = zpx::testing::decimal_comma_locale();
    ASSERT_TRUE(locale.has_value()) << "no decimal-comma locale; install the locales package";
    saved_ =
        std::getenv("LC_ALL") ? std::optional<std::string>(std::getenv("LC_ALL")) : std::nullopt;
    ::setenv("LC_ALL", locale->c_str(), 1);
    // The application object takes the locale from the environment only where it is made; in
    // a process whose earlier tests made it, the locale is set here as it would have set it.
    std::setlocale(LC_ALL, locale->c_str());
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
    std::setlocale(LC_ALL, "C");
    NetworkTest::TearDown();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(DecimalCommaReportTest, AFractionalVersionNumberReadsAsItStands) {
  TestServer server(test_pki().localhost);
  server.answer("/dl/version.json", http_answer("200 OK", R"({"version": 0.9})"));
  EXPECT_EQ(version_report(settings_for(server)), "현재 v0.8.3 · 원격 0.9 · 업데이트 있음");
  // The report ran under the locale of the environment, as the program's would.
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

}  // namespace
}  // namespace zpx::update
