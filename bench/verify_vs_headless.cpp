// Times --verify and --show-diff on the shipped data next to the plain headless run with
// --target that writes the same documents, a fresh process per run, the commands in turn; prints
// each median and its ratio to the plain run. --verify is meant for a pre-commit hook, so it must
// cost no more than the run it checks.
// usage: verify_vs_headless <zpx-env> [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

double run_once(const Args& args, int expected_status) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status) {
    std::fprintf(stderr, "%s %s: unexpected status\n", argv[0], args.back().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A project whose user added a member and a deny entry of their own to the settings and a kept
// block to the rules: the comparison reads the permission catalogue and carries the block.
void add_user_edits(const fs::path& target) {
  std::string settings = read_all(target / ".claude/settings.json");
  settings.replace(settings.find("\"deny\": [\n"), 10,
                   "\"deny\": [\n      \"Bash(kubectl delete:*)\",\n");
  settings.replace(0, 2, "{\n  \"model\": \"opus\",\n");
  write_all(target / ".claude/settings.json", settings);
  write_all(target / "CLAUDE.md", read_all(target / "CLAUDE.md") +
                                      "\n<!-- zpx:keep -->\n- our own note\n<!-- /zpx:keep -->\n");
}

struct Case {
  const char* name;
  Args args;
  int status;
  std::vector<double> ms;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <zpx-env> [runs]\n", argv[0]);
    return 2;
  }
  const fs::path program = fs::absolute(argv[1]);
  const int runs = argc > 2 ? std::atoi(argv[2]) : 50;
  const fs::path scratch = fs::temp_directory_path() / ("zpx-bench-" + std::to_string(getpid()));
  const Args profile = {program.string(), "--headless", "--platform", "web",
                        "--accounts",     "--backend",  "--lang",     "en"};
  const auto with = [&profile](const Args& more, const fs::path& target) {
    Args args = profile;
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {"--target", target.string()});
    return args;
  };
  const fs::path written = scratch / "written", current = scratch / "current",
                 edited = scratch / "edited", other = scratch / "other";
  // Every target holds the documents before timing starts, as a project on its second day does.
  run_once(with({}, written), 0);
  run_once(with({}, current), 0);
  run_once(with({}, edited), 0);
  add_user_edits(edited);
  run_once(with({}, edited), 0);
  run_once({program.string(), "--headless", "--platform", "game", "--lang", "en", "--target",
            other.string()},
           0);

  std::vector<Case> cases = {
      {"plain run, writing", with({}, written), 0, {}},
      {"--verify, current", with({"--verify"}, current), 0, {}},
      {"--verify, user edits", with({"--verify"}, edited), 0, {}},
      {"--show-diff, other profile", with({"--show-diff"}, other), 0, {}},
  };
  for (Case& c : cases) run_once(c.args, c.status);
  for (int i = 0; i < runs; ++i) {
    for (Case& c : cases) c.ms.push_back(run_once(c.args, c.status));
  }
  fs::remove_all(scratch);

  const double plain = median(cases.front().ms);
  std::printf("runs: %d each, in turn\n", runs);
  for (const Case& c : cases) {
    std::printf("%-28s median %7.3f ms   ratio to the plain run %.2f\n", c.name, median(c.ms),
                median(c.ms) / plain);
  }
  return 0;
}
