// The base of the tests that fetch: records everything Qt reports, and fails a test that made
// Qt report anything, as fetching must stay silent.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "tests/update/test_pki.h"
#include "tests/update/test_server.h"
#include "update/manifest_fetch.h"

namespace zpx::testing {

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard lock(mutex());
    reports().clear();
    previous_ = qInstallMessageHandler(&record);
  }

  void TearDown() override {
    qInstallMessageHandler(previous_);
    std::lock_guard lock(mutex());
    EXPECT_TRUE(reports().empty()) << "Qt reported: " << reports().front();
  }

  // Settings that reach `path` on `server` and trust the test authority.
  static update::FetchSettings settings_for(
      const TestServer& server, std::string_view path = "/dl/version.json",
      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return {server.url(path), timeout, test_pki().ca_pem()};
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& reports() {
    static std::vector<std::string> r;
    return r;
  }
  static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(mutex());
    reports().push_back(message.toStdString());
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace zpx::testing
