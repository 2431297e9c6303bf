// The packaged Windows program's update under Wine against the update test server, reached as
// updates.zpx.invalid on 127.0.0.1:443 in a network namespace of the test's own (wine-session):
// `--check-update` with and without the test authority in Wine's certificate store, and the
// banner's Update from the download to the new program's start. One test per session: whether
// the session trusts the authority is the session's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincrypt.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/test_support.h"
#include "tests/windows/desktop.h"

namespace zpx {
namespace {

namespace fs = std::filesystem;
namespace desktop = zpx::testing::desktop;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using zpx::testing::read_file;
using zpx::testing::TempDir;
using zpx::testing::write_file;

const fs::path kPackage = ZPX_PACKAGE_DIR;
const fs::path kShots = ZPX_SHOTS_DIR;
const fs::path kTls = ZPX_TEST_TLS_DIR;
const fs::path kNewPackage = ZPX_NEW_PACKAGE_ZIP;
const fs::path kCopyTool = ZPX_COPY_TOOL;

// The folder the server serves, from wine-session.
fs::path server_root() {
  const char* root = std::getenv("ZPX_SERVER_ROOT");
  return root ? fs::path(std::string("Z:") + root) : fs::path();
}

std::string http_answer(const std::string& body, const std::string& type) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void serve(const std::string& path, const std::string& body, const std::string& type) {
  write_file(server_root() / "www" / path, http_answer(body, type));
}

std::string requests() {
  std::ifstream in(server_root() / "requests.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the session's Root store, as the program's TLS checks see it, holds the test
// authority (wine-session puts it there with ZPX_SESSION_TRUSTS_TEST_CA=1).
bool root_store_holds_test_authority() {
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (store == nullptr) return false;
  PCCERT_CONTEXT found =
      CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR_W,
                                 L"ZPX env Windows test authority", nullptr);
  if (found) CertFreeCertificateContext(found);
  CertCloseStore(store, 0);
  return found != nullptr;
}

struct CheckRow {
  const char* name;
  bool trusted;
  const char* report;
};

void PrintTo(const CheckRow& row, std::ostream* out) { *out << row.name; }

class CheckUpdateTest : public ::testing::TestWithParam<CheckRow> {};

TEST_P(CheckUpdateTest, AsksTheServerAndReportsInOneLine) {
  ASSERT_FALSE(server_root().empty()) << "not run by wine-session with the update server";
  serve("dl/version.json", R"({"version":"0.9.1","notes":"새 기능"})", "application/json");
  ASSERT_EQ(root_store_holds_test_authority(), GetParam().trusted)
      << "run by wine-session with ZPX_SESSION_TRUSTS_TEST_CA=1 for the trusted row only";
  testing::ProgramOptions options;
  options.env["LANG"] = "ko_KR.UTF-8";
  const testing::ProgramRun run =
      testing::run_program(kPackage / "zpx-env.exe", {"--check-update"}, options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().report);
  EXPECT_EQ(run.err, "");
  if (GetParam().trusted) {
    EXPECT_THAT(requests(), HasSubstr("GET /dl/version.json HTTP/1.1\r\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    TestAuthority, CheckUpdateTest,
    ::testing::Values(
        CheckRow{"trusted", true, "현재 v0.8.3 · 원격 0.9.1 · 업데이트 있음\r\n"},
        // Without the authority the TLS handshake fails: no answer, as with no server at all.
        CheckRow{"not_trusted", false, "현재 v0.8.3 · 원격 ? · 업데이트 없음\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The hex SHA-256 of a file, as the manifest gives it.
std::string sha256_of(const fs::path& file) {
  const std::string bytes = read_file(file);
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT);
  CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash);
  CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                0);
  BYTE digest[32];
  DWORD size = sizeof digest;
  CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
  CryptDestroyHash(hash);
  CryptReleaseContext(provider, 0);
  std::string text;
  char two[3];
  for (DWORD i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    text += two;
  }
  return text;
}

fs::path path_of(const std::string& utf8_text) {
  return fs::path(std::u8string(utf8_text.begin(), utf8_text.end()));
}

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The whole update as a user sees it: the banner's Update button, the download and its checks,
// the extraction, the update script (ping, the copy, the start) and the new program's window.
// Wine's robocopy is a stub that copies nothing and ends with 16: in one row the script's xcopy
// that follows a failed robocopy does the copy, in the other a working copy tool stands in for
// robocopy, found first on PATH as the script's cmd looks for it. In that row the manifest is
// one release's of both packages: its top level names the Linux ZIP, its "windows" object the
// Windows ZIP, which alone the program may take.
struct SwapRow {
  const char* name;
  bool robocopy_stand_in;
  bool both_packages;
};

void PrintTo(const SwapRow& row, std::ostream* out) { *out << row.name; }

class SelfUpdateTest : public ::testing::TestWithParam<SwapRow> {};

TEST_P(SelfUpdateTest, TheBannersUpdateReplacesTheFolderAndStartsTheNewProgram) {
  ASSERT_FALSE(server_root().empty()) << "not run by wine-session with the update server";
  ASSERT_TRUE(root_store_holds_test_authority());
  TempDir temp;
  const fs::path folder = temp.path() / path_of("설치된 ZPX (x64)");
  testing::copy_tree(kPackage, folder);
  fs::create_directories(temp / "tools");
  if (GetParam().robocopy_stand_in) fs::copy_file(kCopyTool, temp / "tools" / "robocopy.exe");
  const std::string windows_package = R"("url":"https://updates.zpx.invalid/dl/ZPX-env)" +
                                      std::string(GetParam().both_packages ? "-windows" : "") +
                                      R"(.zip","sha256":")" + sha256_of(kNewPackage) + "\"";
  if (GetParam().both_packages) {
    write_file(temp / "linux.zip", "PK the Linux package");
    serve(
        "dl/version.json",
        R"({"version":"0.9.1","notes":"새 기능","url":"https://updates.zpx.invalid/dl/ZPX-env.zip",)"
        R"("sha256":")" +
            sha256_of(temp / "linux.zip") + R"(","windows":{)" + windows_package + "}}",
        "application/json");
    serve("dl/ZPX-env.zip", read_file(temp / "linux.zip"), "application/zip");
    serve("dl/ZPX-env-windows.zip", read_file(kNewPackage), "application/zip");
  } else {
    serve("dl/version.json", R"({"version":"0.9.1","notes":"새 기능",)" + windows_package + "}",
          "application/json");
    serve("dl/ZPX-env.zip", read_file(kNewPackage), "application/zip");
  }

  const std::map<std::string, std::optional<std::string>> env = {
      {"LANG", "ko_KR.UTF-8"},
      {"PATH", utf8(temp / "tools") + ";C:\\windows\\system32;C:\\windows"},
      {"TMP", utf8(temp.path())},
      {"TEMP", utf8(temp.path())},
      {"ZPX_COPY_LOG", utf8(temp / "copy.log")}};
  desktop::Started program(folder / "zpx-env.exe", {}, env, temp / "out");
  const HWND window = desktop::wait_for_window(program.pid(), L"OstrelTolbrin", 60s);
  ASSERT_NE(window, nullptr) << program.output();
  std::this_thread::sleep_for(5s);  // the check's answer and the banner in place
  ASSERT_THAT(requests(), HasSubstr("GET /dl/version.json HTTP/1.1\r\n"));
  desktop::shot_of(window, kShots / "update-banner.bmp");
  // The Update button lies in the banner below the footer.
  const std::optional<POINT> button = desktop::lowest_accent_button(desktop::grab_client(window));
  ASSERT_TRUE(button) << "no Update button in the banner";
  desktop::activate(window);
  desktop::click(window, button->x, button->y);

  // The window closes for the update; the process ends after it.
  const auto clicked = std::chrono::steady_clock::now();
  while (IsWindowVisible(window) && std::chrono::steady_clock::now() < clicked + 60s) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(IsWindowVisible(window)) << "the window stays after Update";
  EXPECT_EQ(program.wait(30s), std::optional<DWORD>(0)) << "the window is gone, the process stays";
  std::printf("the old program ended %lld s after the click\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now() - clicked)
                                         .count()));
  if (GetParam().both_packages) {
    EXPECT_THAT(requests(), HasSubstr("GET /dl/ZPX-env-windows.zip HTTP/1.1\r\n"));
    EXPECT_THAT(requests(), Not(HasSubstr("GET /dl/ZPX-env.zip HTTP/1.1\r\n")));
  } else {
    EXPECT_THAT(requests(), HasSubstr("GET /dl/ZPX-env.zip HTTP/1.1\r\n"));
  }
  // The update's own folder in the temporary folder, of a name the program picked.
  fs::path work;
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    if (entry.is_directory() && entry.path().filename().string().starts_with("zpx-update")) {
      work = entry.path();
    }
  }
  ASSERT_FALSE(work.empty()) << "no update folder";
  const fs::path script = work / "zpx-update.bat";
  const fs::path fresh = work / "extract" / "ZPX-env";
  EXPECT_EQ(
      read_file(script),
      "@echo off\r\n"
      "setlocal EnableDelayedExpansion\r\n"
      "ping 127.0.0.1 -n 3 >nul\r\n"
      "robocopy \"!ZPX_UPDATE_NEW!\" \"!ZPX_UPDATE_APP!\" /E /R:5 /W:1 /NFL /NDL /NJH /NJS >nul\r\n"
      "if errorlevel 8 xcopy \"!ZPX_UPDATE_NEW!\" \"!ZPX_UPDATE_APP!\\\" /E /I /H /R /Y /Q >nul\r\n"
      "start \"\" \"!ZPX_UPDATE_APP!\\!ZPX_UPDATE_EXE!\"\r\n");
  const HWND started = desktop::wait_for_any_window(L"OstrelTolbrin", 60s);
  ASSERT_NE(started, nullptr) << "the new program did not start";
  EXPECT_TRUE(fs::exists(folder / "NEW-PACKAGE.txt")) << "the folder holds the new package";
  if (GetParam().robocopy_stand_in) {
    EXPECT_THAT(read_file(temp / "copy.log"),
                HasSubstr("\"" + utf8(fresh) + "\" \"" + utf8(folder) + "\" /E /R:5 /W:1"));
  } else {
    EXPECT_FALSE(fs::exists(temp / "copy.log"));
  }
  EXPECT_TRUE(fs::equivalent(desktop::program_of(started), folder / "zpx-env.exe"))
      << utf8(desktop::program_of(started));
  desktop::ask_to_close(started);
  std::this_thread::sleep_for(2s);
}

INSTANTIATE_TEST_SUITE_P(CopyTools, SelfUpdateTest,
                         ::testing::Values(SwapRow{"wine_robocopy_then_xcopy", false, false},
                                           SwapRow{"robocopy_stand_in", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx
