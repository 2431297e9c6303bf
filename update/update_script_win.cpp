#include <windows.h>

#include <string>

#include "compiler/error.h"
#include "update/path_text.h"
#include "update/update_script.h"

namespace zpx::update {
std::string update_script_name() { return "zpx-update.bat"; }

std::string restarted_name(const std::string&, const std::filesystem::path& executable) {
  return path_text(executable.filename());
}

std::string update_script(const std::filesystem::path& new_folder,
                          const std::filesystem::path& program_folder,
                          const std::string& executable_name) {
  return windows_update_script(path_text(new_folder.lexically_normal().make_preferred()),
                               path_text(program_folder.lexically_normal().make_preferred()),
                               executable_name);
}

void launch_update_script(const std::filesystem::path& script) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) throw Error("cannot find cmd.exe");
  // cmd's own path, so that no cmd.exe in the current folder or on PATH is taken instead.
  const std::wstring cmd = std::wstring(system, length) + L"\\cmd.exe";
  // With more than two quotes, /c drops the first and the last one, leaving the script's
  // path quoted once, spaces and parentheses included.
  std::wstring command_line = L"\"" + cmd + L"\" /c \"\"" +
                              std::filesystem::path(script).make_preferred().wstring() + L"\"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(cmd.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | DETACHED_PROCESS, nullptr, nullptr, &startup, &process)) {
    throw Error("cannot start the update script (Windows error " + std::to_string(GetLastError()) +
                ")");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace zpx::update
