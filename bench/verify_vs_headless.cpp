// Times --verify and --show-diff on the shipped data next to the plain headless run with
// --target that writes the same documents, a fresh process per run, the commands in turn; prints
// each median and its ratio to the plain run. --verify is meant for a pre-commit hook, so it must
// cost no more than the run it checks.
// usage: verify_vs_headless <zpx-env> [runs]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/process_timing.h"
#include "bench/whole_file.h"

namespace fs = std::filesystem;

namespace {

using zpx::bench::median;
using zpx::bench::read_all;
using zpx::bench::timed_run;
using zpx::bench::write_all;

using Args = std::vector<std::string>;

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
  const fs::path program = zpx::bench::program_argument(argc, argv);
  const int runs = zpx::bench::runs_argument(argc, argv, 50);
  const fs::path scratch = zpx::bench::scratch_folder();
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
  timed_run(with({}, written), 0);
  timed_run(with({}, current), 0);
  timed_run(with({}, edited), 0);
  add_user_edits(edited);
  timed_run(with({}, edited), 0);
  timed_run({program.string(), "--headless", "--platform", "game", "--lang", "en", "--target",
             other.string()},
            0);

  std::vector<Case> cases = {
      {"plain run, writing", with({}, written), 0, {}},
      {"--verify, current", with({"--verify"}, current), 0, {}},
      {"--verify, user edits", with({"--verify"}, edited), 0, {}},
      {"--show-diff, other profile", with({"--show-diff"}, other), 0, {}},
  };
  for (Case& c : cases) timed_run(c.args, c.status);
  for (int i = 0; i < runs; ++i) {
    for (Case& c : cases) c.ms.push_back(timed_run(c.args, c.status));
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
