#include "update/update_script.h"

namespace zpx::update {
namespace {

std::string doubled_percent(std::string_view path) {
  std::string out;
  for (char c : path) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

std::string single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string windows_update_script(std::string_view new_folder, std::string_view program_folder,
                                  std::string_view executable_name) {
  const std::string newdir = doubled_percent(new_folder);
  const std::string appdir = doubled_percent(program_folder);
  const std::string exe = doubled_percent(executable_name);
  return "@echo off\r\n"
         "ping 127.0.0.1 -n 3 >nul\r\n"
         "robocopy \"" +
         newdir + "\" \"" + appdir +
         "\" /E /R:5 /W:1 /NFL /NDL /NJH /NJS >nul\r\n"
         "start \"\" \"" +
         appdir + "\\" + exe + "\"\r\n";
}

std::string posix_update_script(std::string_view new_folder, std::string_view program_folder,
                                std::string_view executable_name) {
  const std::string app(program_folder);
  // -f replaces a file that cannot be opened for writing, such as a program still running; -p
  // carries the modes over to files that exist already, as an executable of 0644 would not start.
  return "#!/bin/sh\n"
         "sleep 2\n"
         "cp -R -f -p -- " +
         single_quoted(std::string(new_folder) + "/.") + " " + single_quoted(app) + "\n" +
         single_quoted(app + "/" + std::string(executable_name)) +
         " </dev/null >/dev/null 2>&1 &\n";
}

}  // namespace zpx::update
