// The default language: the system's locale first, then LANG, then LC_ALL.
#include "app/default_lang.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/support/test_support.h"

namespace zpx::app {
namespace {

struct LangRow {
  std::string name;
  std::optional<std::string> locale_name;
  std::map<std::string, std::string> environment;
  std::string expected;
};

void PrintTo(const LangRow& row, std::ostream* out) { *out << row.name; }

class DefaultLangFromTest : public ::testing::TestWithParam<LangRow> {};

TEST_P(DefaultLangFromTest, ChoosesTheLanguage) {
  const LangRow& row = GetParam();
  const auto getenv = [&row](const char* name) -> std::optional<std::string> {
    const auto found = row.environment.find(name);
    if (found == row.environment.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(default_lang_from(row.locale_name, getenv), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    DefaultLang, DefaultLangFromTest,
    ::testing::Values(
        LangRow{"KoreanLocale", "ko_KR.UTF-8", {}, "ko"},
        LangRow{"KoreanLocaleInCapitals", "KO_KR", {}, "ko"},
        LangRow{"KoreanLocaleAsWindowsNamesIt", "ko-KR", {}, "ko"},
        LangRow{"OtherLocaleComesBeforeTheEnvironment",
                "en_US.UTF-8",
                {{"LANG", "ko_KR.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}},
                "en"},
        LangRow{"KonkaniBeginsWithTheSameLetters", "kok_IN", {}, "ko"},
        LangRow{"OneLetterIsNotEnough", "k", {{"LANG", "ko_KR"}}, "en"},
        LangRow{"EmptyLocaleNameFallsBackToLang", "", {{"LANG", "ko_KR.UTF-8"}}, "ko"},
        LangRow{"NoNameAndLangKorean", std::nullopt, {{"LANG", "ko_KR.UTF-8"}}, "ko"},
        LangRow{"NoNameLangEmptyAndLcAllKorean",
                std::nullopt,
                {{"LANG", ""}, {"LC_ALL", "ko_KR.UTF-8"}},
                "ko"},
        LangRow{"NoNameLangUnsetAndLcAllKoreanInCapitals", std::nullopt, {{"LC_ALL", "KO"}}, "ko"},
        LangRow{"NoNameLangOtherAndLcAllKorean",
                std::nullopt,
                {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "ko_KR.UTF-8"}},
                "en"},
        LangRow{
            "NoNameLangCAndLcAllKorean", std::nullopt, {{"LANG", "C"}, {"LC_ALL", "ko_KR"}}, "en"},
        LangRow{"NoNameAndNeitherSet", std::nullopt, {}, "en"},
        LangRow{"NoNameAndBothEmpty", std::nullopt, {{"LANG", ""}, {"LC_ALL", ""}}, "en"},
        LangRow{"LcCtypeIsNoFallback", std::nullopt, {{"LC_CTYPE", "ko_KR.UTF-8"}}, "en"}),
    [](const auto& info) { return info.param.name; });

#if !defined(_WIN32)
// On POSIX the system's answer comes from the environment, so these tests set it and put back
// the variables and the process's locale afterwards.
class SystemLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
    saved_locale_ = std::setlocale(LC_CTYPE, nullptr);
  }

  void TearDown() override {
    for (const char* name : kVariables) {
      const auto found = saved_.find(name);
      if (found == saved_.end()) {
        unsetenv(name);
      } else {
        setenv(name, found->second.c_str(), 1);
      }
    }
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
  }

  // Makes `name` an installed locale, with the data of the C.UTF-8 locale, via LOCPATH.
  void install_locale(const std::string& name) {
    const std::filesystem::path c_utf8 = "/usr/lib/locale/C.utf8";
    if (!std::filesystem::is_directory(c_utf8)) GTEST_SKIP() << "no " << c_utf8 << " to copy";
    std::filesystem::create_directory_symlink(c_utf8, locales_ / name);
    setenv("LOCPATH", locales_.path().c_str(), 1);
  }

  static constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
  std::map<std::string, std::string> saved_;
  std::string saved_locale_;
  zpx::testing::TempDir locales_;
};

TEST_F(SystemLocaleTest, NamesTheInstalledLocaleTheEnvironmentSelects) {
  install_locale("ko_KR.UTF-8");
  if (IsSkipped()) return;
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(system_locale_name(), "ko_KR.UTF-8");
  EXPECT_EQ(_default_lang(), "ko");
  unsetenv("LC_ALL");
  setenv("LANG", "ko_KR.UTF-8", 1);
  EXPECT_EQ(system_locale_name(), "ko_KR.UTF-8");
}

TEST_F(SystemLocaleTest, LeavesTheProcessLocaleAsItWas) {
  install_locale("ko_KR.UTF-8");
  if (IsSkipped()) return;
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  ASSERT_EQ(system_locale_name(), "ko_KR.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST_F(SystemLocaleTest, ALocaleThatIsNotInstalledGivesNoName) {
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(system_locale_name(), std::nullopt);
  setenv("LANG", "ko_KR.UTF-8", 1);
  EXPECT_EQ(_default_lang(), "ko");
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(_default_lang(), "en");
}

TEST_F(SystemLocaleTest, TheCLocaleNamesNoLanguage) {
  for (const char* c_locale : {"C", "POSIX", "C.UTF-8"}) {
    setenv("LC_ALL", c_locale, 1);
    EXPECT_EQ(system_locale_name(), std::nullopt) << c_locale;
  }
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("LANG", "ko_KR.UTF-8", 1);
  EXPECT_EQ(_default_lang(), "ko");
}
#endif

}  // namespace
}  // namespace zpx::app
