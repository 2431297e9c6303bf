// The peak memory of `zpx-env --headless --describe` while a fake AI tool prints a flood of
// output before its answer: the program keeps only the end of each stream, so the peak must
// not grow with the flood.
// usage: tool_output_memory <zpx-env> <folder of the fake tools> [MiB of output]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

// The parent folders come first because an ofstream does not create them.
void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <zpx-env> <fake tools folder> [MiB]\n", argv[0]);
    return 2;
  }
  const std::string program = argv[1];
  const fs::path fakes = fs::absolute(argv[2]);
  const long mib = argc > 3 ? std::atol(argv[3]) : 400;
  // The process id in the name keeps runs that overlap out of each other's folder.
  const fs::path scratch =
      fs::temp_directory_path() / ("zpx-tool-memory-" + std::to_string(getpid()));
  fs::create_directories(scratch / "bin");
  // The child's PATH will hold this folder alone, so codex is the only tool it can find there. The
  // link needs the absolute path made above: a relative target would be resolved from the link's
  // own folder.
  fs::create_symlink(fakes / "codex", scratch / "bin" / "codex");
  put(scratch / "control" / "codex" / "flood", std::to_string(mib));
  // The name in this answer is what the check at the end looks for in the program's output.
  put(scratch / "control" / "codex" / "stdout", R"({"platform":"game","name":"flood"})");
  const std::string path_var = "PATH=" + (scratch / "bin").string();
  const std::string fake_var = "ZPX_FAKE_DIR=" + (scratch / "control").string();
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Drops the inherited values, so the child gets exactly one entry for each of the two names
    // instead of a duplicate whose winner depends on the lookup.
    if (!entry.starts_with("PATH=") && !entry.starts_with("ZPX_FAKE_DIR="))
      env_text.push_back(entry);
  }
  env_text.push_back(path_var);
  env_text.push_back(fake_var);
  std::vector<char*> envp;
  // Pointers are taken only once env_text is complete; a later push_back could move the strings
  // and leave these dangling.
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {program, "--headless", "--describe", "flood", "--no-coverage"};
  std::vector<char*> argv_out;
  for (std::string& a : args) argv_out.push_back(a.data());
  argv_out.push_back(nullptr);
  const fs::path out_file = scratch / "out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes to a file and not a pipe, so the child cannot block on a full pipe while this
  // process sits in wait4. Standard error stays inherited.
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv_out.data(), envp.data()) != 0) {
    std::perror("posix_spawn");
    return 1;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  // The peak is that of the largest single process among the program and the descendants it waited
  // for, not their sum.
  wait4(pid, &status, 0, &usage);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream in(out_file);
  std::string first_line;
  std::getline(in, first_line);
  fs::remove_all(scratch);
  // Both a zero exit and the name in the first line are required, so a low peak from a run that
  // lost the answer does not pass. The peak itself is only printed; the exit status does not
  // depend on it.
  const bool answered = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        first_line.find("\"flood\"") != std::string::npos;
  std::printf("tool output %ld MiB: peak resident %.1f MiB, %.2f s, answer %s\n", mib,
              static_cast<double>(usage.ru_maxrss) / 1024.0, seconds,
              answered ? "found" : "NOT found");
  return answered ? 0 : 1;
}
