#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/text_file.h"
#include "update/update_script.h"

namespace zpx::update {
std::string update_script_name() { return "zpx-update.bat"; }

std::string restarted_name(const std::string&, const std::filesystem::path& executable) {
  return path_text(executable.filename());
}

std::string update_script(const std::filesystem::path&, const std::filesystem::path&,
                          const std::string&, const std::filesystem::path&) {
  return windows_update_script();
}

namespace {

std::wstring windows_form(const std::string& utf8) {
  return utf8_path(utf8).lexically_normal().make_preferred().wstring();
}

bool less_by_name(const std::wstring& a, const std::wstring& b) {
  return _wcsicmp(a.c_str(), b.c_str()) < 0;
}

// This process's environment without ZPX_UPDATE_* and with the script's three values: cmd
// takes them in UTF-16, where a path written into the script would be read in the console's
// code page, and unlike arguments they never pass through cmd's own line with its % and ^.
std::wstring script_environment(const ScriptPaths& paths) {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
    const std::wstring entry(e);
    if (_wcsnicmp(entry.c_str(), L"ZPX_UPDATE_", 11) != 0) entries.push_back(entry);
  }
  if (block) FreeEnvironmentStringsW(block);
  entries.push_back(L"ZPX_UPDATE_NEW=" + windows_form(paths.new_folder));
  entries.push_back(L"ZPX_UPDATE_APP=" + windows_form(paths.program_folder));
  entries.push_back(L"ZPX_UPDATE_EXE=" + utf8_path(paths.executable_name).wstring());
  // Names that start with "=" (the drive folders) stay first, as Windows keeps them.
  std::stable_sort(entries.begin(), entries.end(), less_by_name);
  std::wstring out;
  for (const std::wstring& entry : entries) out += entry + L'\0';
  return out + L'\0';
}

}  // namespace

void launch_update_script(const std::filesystem::path& script, const ScriptPaths& paths) {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) throw Error("cannot find cmd.exe");
  // cmd's own path, so that no cmd.exe in the current folder or on PATH is taken instead.
  const std::wstring cmd = std::wstring(system, length) + L"\\cmd.exe";
  // Only the script's name goes on cmd's line, which expands %name% in it, so that no folder
  // ever does: cmd starts in the script's folder and finds it there first. With more than two
  // quotes, /c drops the first and the last one, leaving the name quoted once.
  const std::filesystem::path preferred = std::filesystem::path(script).make_preferred();
  std::wstring command_line =
      L"\"" + cmd + L"\" /c \"\"" + preferred.filename().wstring() + L"\"\"";
  const std::wstring folder = preferred.parent_path().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring environment = script_environment(paths);
  if (!CreateProcessW(cmd.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW | DETACHED_PROCESS | CREATE_UNICODE_ENVIRONMENT,
                      environment.data(), folder.empty() ? nullptr : folder.c_str(), &startup,
                      &process)) {
    throw Error("cannot start the update script (Windows error " + std::to_string(GetLastError()) +
                ")");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace zpx::update
