#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/process.h"

extern char** environ;

namespace zpx::testing {
namespace {

std::vector<std::string> merged_environment(const ProgramOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The program's arguments and environment, made before the fork: the child only reads them.
struct Command {
  Command(const std::filesystem::path& program, const std::vector<std::string>& args,
          const ProgramOptions& options)
      : argv_strings{program.string()}, env_strings(merged_environment(options)) {
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    argv = pointers(argv_strings);
    envp = pointers(env_strings);
  }
  std::vector<std::string> argv_strings;
  std::vector<std::string> env_strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// In the child: the files in place of streams, the folder, the size limit, then the program.
[[noreturn]] void exec_child(const ProgramOptions& options, Command& command) {
  for (const auto& [fd, file] :
       {std::pair{1, &options.out_file}, std::pair{2, &options.err_file}}) {
    if (!*file) continue;
    const int opened = open((*file)->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (opened < 0 || dup2(opened, fd) < 0) _exit(126);
    close(opened);
  }
  if (options.cwd && chdir(options.cwd->c_str()) != 0) _exit(126);
  // Its own group, so that the time limit ends whatever it started in it.
  if (options.time_limit && !options.terminal_session) setpgid(0, 0);
  if (options.user && (setgroups(0, nullptr) != 0 || setgid(options.user->second) != 0 ||
                       setuid(options.user->first) != 0)) {
    _exit(125);
  }
  if (options.file_size_limit) {
    // Past the limit a write fails with EFBIG, as on a full disk, instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                       static_cast<rlim_t>(*options.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  execve(command.argv[0], command.argv.data(), command.envp.data());
  _exit(127);
}

// A pseudo-terminal in the shape of a pipe: the test reads [0] (the master), the program writes
// [1] (the terminal itself). The master reads as ended (EIO) once every copy of [1] is closed.
bool open_terminal(int ends[2]) {
  ends[0] = posix_openpt(O_RDWR | O_NOCTTY);
  if (ends[0] < 0) return false;
  if (grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0 ||
      (ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY)) < 0) {
    close(ends[0]);
    return false;
  }
  return true;
}

}  // namespace

pid_t start_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const ProgramOptions& options) {
  Command command(program, args, options);
  const pid_t pid = fork();
  if (pid == 0) exec_child(options, command);
  if (pid < 0) ADD_FAILURE() << "cannot start " << program;
  return pid;
}

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const ProgramOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (options.out_on_terminal || options.terminal_session) {
    if (!open_terminal(out_pipe)) throw std::runtime_error("no pseudo-terminal");
  } else if (pipe(out_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (pipe(err_pipe) != 0 || pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
  Command command(program, args, options);
  using Clock = std::chrono::steady_clock;
  const bool limited = options.time_limit.has_value();
  const Clock::time_point deadline =
      Clock::now() + options.time_limit.value_or(std::chrono::milliseconds(0));

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.terminal_session) {
      setsid();
      if (ioctl(out_pipe[1], TIOCSCTTY, 0) != 0) _exit(126);
      for (int fd = 0; fd < 3; ++fd) dup2(out_pipe[1], fd);
    } else {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      dup2(err_pipe[1], 2);
    }
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    exec_child(options, command);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // The child may not read its input; a broken pipe must not end the test.
  signal(SIGPIPE, SIG_IGN);
  if (!options.input.empty() && !options.terminal_session) {
    ssize_t ignored = write(in_pipe[1], options.input.data(), options.input.size());
    (void)ignored;
  }
  close(in_pipe[1]);

  // Milliseconds left before the deadline, -1 for none; 0 once it has passed.
  const auto left = [limited, deadline]() -> int {
    if (!limited) return -1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long>(0, ms.count()));
  };
  ProgramRun run;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0 && left() != 0) {
    const int ready = poll(fds, 2, left());
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  // A program that closed its streams may still run; past the deadline its group is ended.
  int status = 0;
  pid_t waited = 0;
  while ((waited = waitpid(pid, &status, limited ? WNOHANG : 0)) == 0 && left() != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waited == 0) {
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    while (waited < 0 && errno == EINTR) waited = waitpid(pid, &status, 0);
    run.ended = true;
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  run.exit_status = run.ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace zpx::testing
