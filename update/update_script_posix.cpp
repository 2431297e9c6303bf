#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "base/text_file.h"
#include "update/update_script.h"

namespace zpx::update {
namespace {

// Between fork and exec only async-signal-safe calls: the parent has other threads.
[[noreturn]] void run_script(const char* script, int report) {
  // The report pipe moves to 3, the one descriptor kept until exec closes it.
  if (report != 3 && (dup2(report, 3) < 0 || fcntl(3, F_SETFD, FD_CLOEXEC) < 0)) _exit(127);
  syscall(SYS_close_range, 4U, ~0U, 0U);
  const int null = open("/dev/null", O_RDWR);
  if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
  if (null > 3) close(null);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const char* argv[] = {"/bin/sh", script, nullptr};
  execv("/bin/sh", const_cast<char* const*>(argv));
  const int error = errno;
  (void)!write(3, &error, sizeof error);
  _exit(127);
}

}  // namespace

std::string update_script_name() { return "zpx-update.sh"; }

std::string update_script(const std::filesystem::path& new_folder,
                          const std::filesystem::path& program_folder,
                          const std::string& executable_name,
                          const std::filesystem::path& update_folder) {
  return posix_update_script(
      {path_text(new_folder), path_text(program_folder), executable_name, path_text(update_folder)},
      script_entries(new_folder, program_folder));
}

void launch_update_script(const std::filesystem::path& script, const ScriptPaths&) {
  const std::string path = script.string();
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    throw Error(std::string("cannot start the update script: ") + std::strerror(errno));
  }
  // Two forks: the script's shell is no child of ours, so nothing waits for it and it leaves
  // no zombie; setsid puts it in a session of its own, away from our terminal and signals.
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (setsid() < 0) _exit(127);
    const pid_t grandchild = fork();
    if (grandchild < 0) _exit(127);
    if (grandchild > 0) _exit(0);
    run_script(path.c_str(), report[1]);
  }
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    throw Error(std::string("cannot start the update script: ") + std::strerror(errno));
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n > 0) throw Error(std::string("cannot start /bin/sh: ") + std::strerror(error));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw Error("cannot start the update script in a session of its own");
  }
}

std::string restarted_name(const std::string& started, const std::filesystem::path& executable) {
  return started.empty() ? path_text(executable.filename()) : started;
}

}  // namespace zpx::update
