#include <windows.h>

#include <cwctype>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/process_win.h"

namespace zpx::testing {

std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

static std::wstring upper(std::wstring name) {
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  return name;
}

// Windows names its variables without regard to case, and wants the block sorted.
std::wstring environment_block(const std::map<std::string, std::optional<std::string>>& env) {
  std::map<std::wstring, std::wstring> vars;
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text(entry);
    const std::size_t eq = text.find(L'=', 1);
    if (eq != std::wstring::npos) vars[upper(text.substr(0, eq))] = text;
  }
  FreeEnvironmentStringsW(own);
  for (const auto& [name, value] : env) {
    const std::wstring key = upper(wide(name));
    if (value) {
      vars[key] = wide(name) + L"=" + wide(*value);
    } else {
      vars.erase(key);
    }
  }
  std::wstring block;
  for (const auto& entry : vars) block += entry.second + L'\0';
  return block + L'\0';
}

namespace {

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe with one end for the child: the reading end when `child_reads`, else the writing end.
Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) throw std::runtime_error("CreatePipe");
  SetHandleInformation(child_reads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

void drain(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const ProgramOptions& options) {
  if (options.file_size_limit) throw std::runtime_error("no file size limit on Windows");
  const std::filesystem::path absolute = std::filesystem::absolute(program);
  std::wstring command_line = quoted(absolute.wstring());
  for (const std::string& arg : args) command_line += L" " + quoted(wide(arg));
  std::wstring environment = environment_block(options.env);
  std::wstring cwd = options.cwd ? std::filesystem::absolute(*options.cwd).wstring() : L"";

  Pipe in = make_pipe(true);
  Pipe out = make_pipe(false);
  Pipe err = make_pipe(false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(absolute.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                      cwd.empty() ? nullptr : cwd.c_str(), &startup, &process);
  CloseHandle(in.read);
  CloseHandle(out.write);
  CloseHandle(err.write);
  ProgramRun run;
  if (!started) {
    CloseHandle(in.write);
    CloseHandle(out.read);
    CloseHandle(err.read);
    const std::u8string name = absolute.u8string();
    run.err = "cannot start " + std::string(name.begin(), name.end()) + " (error " +
              std::to_string(GetLastError()) + ")";
    return run;
  }
  std::thread out_reader(drain, out.read, std::ref(run.out));
  std::thread err_reader(drain, err.read, std::ref(run.err));
  DWORD written = 0;
  if (!options.input.empty()) {
    WriteFile(in.write, options.input.data(), static_cast<DWORD>(options.input.size()), &written,
              nullptr);
  }
  CloseHandle(in.write);
  out_reader.join();
  err_reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(process.hProcess, &code)) run.exit_status = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(out.read);
  CloseHandle(err.read);
  return run;
}

}  // namespace zpx::testing
