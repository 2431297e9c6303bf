// Time and peak memory of --show-diff on large rules documents, at a quarter of the size cap and
// just under it: a kept block that a renamed project carries (the documents differ in a line or
// two), and documents that share next to nothing with the new one (blank lines, distinct lines).
// The time should grow with the size, no faster, and the memory stay a small multiple of it.
// usage: show_diff_large <zpx-env> [runs]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/process_timing.h"
#include "bench/whole_file.h"

namespace fs = std::filesystem;

namespace {

using zpx::bench::Measure;
using zpx::bench::read_all;
using zpx::bench::write_all;

using Args = std::vector<std::string>;

std::string distinct_lines(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() + 48 < bytes; ++i) {
    text += "- line " + std::to_string(i) + " of the notes the user keeps\n";
  }
  return text;
}

struct Case {
  const char* name;
  // Fills the target's rules document of about `bytes` bytes.
  std::function<void(const fs::path& target, std::size_t bytes)> make;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path program = zpx::bench::program_argument(argc, argv);
  const int runs = zpx::bench::runs_argument(argc, argv, 5);
  const fs::path scratch = zpx::bench::scratch_folder();
  const std::vector<Case> cases = {
      {"kept block, project renamed",
       [&program](const fs::path& target, std::size_t bytes) {
         zpx::bench::timed_run(
             {program.string(), "--headless", "--name", "Old", "--target", target.string()});
         const std::string rules = read_all(target / "CLAUDE.md");
         write_all(target / "CLAUDE.md", rules + "\n<!-- zpx:keep -->\n" +
                                             distinct_lines(bytes - rules.size() - 64) +
                                             "<!-- /zpx:keep -->\n");
       }},
      {"blank lines, nothing shared",
       [](const fs::path& target, std::size_t bytes) {
         fs::create_directories(target);
         write_all(target / "CLAUDE.md", std::string(bytes - 64, '\n'));
       }},
      {"distinct lines, nothing shared",
       [](const fs::path& target, std::size_t bytes) {
         fs::create_directories(target);
         write_all(target / "CLAUDE.md", distinct_lines(bytes - 64));
       }},
  };
  std::printf("runs: %d each; time is the median, memory the largest peak\n", runs);
  for (const Case& c : cases) {
    for (const std::size_t mib : {4u, 16u}) {
      const std::size_t bytes = std::size_t{mib} << 20;
      const fs::path target = scratch / "t";
      fs::remove_all(target);
      c.make(target, bytes);
      const double size_mib = static_cast<double>(fs::file_size(target / "CLAUDE.md")) / (1 << 20);
      const Args args = {program.string(), "--headless", "--name",       "New",
                         "--show-diff",    "--target",   target.string()};
      std::vector<double> ms;
      double peak = 0;
      for (int i = 0; i < runs; ++i) {
        const Measure m = zpx::bench::measured_run(args, 0, /*quiet=*/true);
        ms.push_back(m.ms);
        peak = std::max(peak, m.peak_mib);
      }
      std::printf("%-32s %5.1f MiB   %8.1f ms   peak %6.1f MiB (%.1f x the document)\n", c.name,
                  size_mib, zpx::bench::median(ms), peak, peak / size_mib);
    }
  }
  fs::remove_all(scratch);
  return 0;
}
