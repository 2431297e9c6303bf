#include "tests/ai/fake_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zpx::testing {
namespace {

const std::filesystem::path kFakes = std::filesystem::path(ZPX_TESTS_DIR) / "fakes";

std::filesystem::path made(const std::filesystem::path& path) {
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    ::setenv(name_, saved_->c_str(), 1);
  } else {
    ::unsetenv(name_);
  }
}

FakeTools::FakeTools(const std::vector<std::string>& installed)
    : bin_(made(temp_ / "bin")),
      control_(made(temp_ / "control")),
      path_("PATH", bin_.string()),
      fake_dir_("ZPX_FAKE_DIR", control_.string()) {
  for (const std::string& tool : installed) {
    std::filesystem::create_symlink(kFakes / tool, bin_ / tool);
  }
}

void FakeTools::answer(std::string_view tool, std::string_view out, std::string_view err,
                       int status) const {
  set(tool, "stdout", out);
  set(tool, "stderr", err);
  set(tool, "status", std::to_string(status));
}

void FakeTools::set(std::string_view tool, std::string_view file, std::string_view content) const {
  write_file(control_ / tool / file, content);
}

std::string FakeTools::recorded(std::string_view tool, std::string_view file) const {
  return read_file(control_ / tool / file);
}

bool FakeTools::has_recorded(std::string_view tool, std::string_view file) const {
  return std::filesystem::exists(control_ / tool / file);
}

std::vector<std::string> FakeTools::log() const {
  std::vector<std::string> lines;
  std::ifstream in(control_ / "log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void FakeTools::install_broken(std::string_view tool) const {
  const std::filesystem::path program = bin_ / tool;
  write_file(program, "#!/nonexistent/interpreter\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

std::string expected_file(std::string_view name) {
  return read_file(std::filesystem::path(ZPX_TESTS_DIR) / "expected" / name);
}

bool process_alive(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  std::string line;
  std::getline(stat, line);
  // "pid (comm) S ...": the state follows the last parenthesis.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool process_exists(long pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

}  // namespace zpx::testing
