#include "update/update_script.h"

#include <algorithm>
#include <system_error>

#include "base/text_file.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;

std::string single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The shell's part of the script, the same for every package. `step` counts the entries put
// in place, so that a failure undoes exactly those.
constexpr std::string_view kFunctions = R"(step=0
why=''
stage() {
  rm -rf -- "$app/$1.zpx-new"
  why=$(cp -R -p -- "$new/$1" "$app/$1.zpx-new" 2>&1) || { why="${why:-cannot copy $1}"; return 1; }
}
put() {
  t="$app/$1"
  if [ -d "$t" ] && [ ! -L "$t" ]; then why="$1: a folder is in the way"; return 1; fi
  rm -f -- "$t.zpx-old"
  if [ -e "$t" ] || [ -L "$t" ]; then
    why=$(ln -P -- "$t" "$t.zpx-old" 2>&1) || { why="${why:-cannot keep $1}"; return 1; }
    if [ -L "$t" ]; then rm -f -- "$t"; fi
  fi
  why=$(mv -f -- "$t.zpx-new" "$t" 2>&1) || { why="${why:-cannot replace $1}"; return 1; }
}
back() {
  t="$app/$1"
  if [ -e "$t.zpx-old" ] || [ -L "$t.zpx-old" ]; then mv -f -- "$t.zpx-old" "$t"; else rm -rf -- "$t"; fi
}
fail() {
  restore
  rm -rf -- "$work/extract" "$work/ZPX-env.zip" "$work/zpx-update.sh"
  printf '%s\n' "$1" > "$work/report.tmp" && mv -f -- "$work/report.tmp" "$work/report"
  "$run" </dev/null >/dev/null 2>&1 &
  exit 1
}
)";

}  // namespace

std::string windows_update_script() {
  // !name! and not %name%: Wine's cmd reads a % in a value that %name% brought in once more.
  return "@echo off\r\n"
         "setlocal EnableDelayedExpansion\r\n"
         "ping 127.0.0.1 -n 3 >nul\r\n"
         "robocopy \"!ZPX_UPDATE_NEW!\" \"!ZPX_UPDATE_APP!\" /E /R:5 /W:1 /NFL /NDL /NJH /NJS "
         ">nul\r\n"
         "if errorlevel 8 xcopy \"!ZPX_UPDATE_NEW!\" \"!ZPX_UPDATE_APP!\\\" /E /I /H /R /Y /Q "
         ">nul\r\n"
         "start \"\" \"!ZPX_UPDATE_APP!\\!ZPX_UPDATE_EXE!\"\r\n";
}

std::string posix_update_script(const ScriptPaths& paths, const std::vector<ScriptEntry>& entries) {
  std::string out = "#!/bin/sh\n";
  out += "new=" + single_quoted(paths.new_folder) + "\n";
  out += "app=" + single_quoted(paths.program_folder) + "\n";
  out += "work=" + single_quoted(paths.update_folder) + "\n";
  out += "run=" + single_quoted(paths.program_folder + "/" + paths.executable_name) + "\n";
  out += kFunctions;
  out += "restore() {\n";
  for (std::size_t i = entries.size(); i > 0; --i) {
    out += "  [ \"$step\" -ge " + std::to_string(i) + " ] && back " +
           single_quoted(entries[i - 1].relative) + "\n";
  }
  out += "  tidy\n}\ntidy() {\n  :\n";
  for (const ScriptEntry& entry : entries) {
    const std::string name = single_quoted(entry.relative);
    out += "  rm -rf -- \"$app/\"" + name + "'.zpx-new' \"$app/\"" + name + "'.zpx-old'\n";
  }
  out += "}\nsleep 2\n";
  for (const ScriptEntry& entry : entries) {
    out += "stage " + single_quoted(entry.relative) + " || fail \"$why\"\n";
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += "put " + single_quoted(entries[i].relative) +
           " || fail \"$why\"; step=" + std::to_string(i + 1) + "\n";
  }
  out += "tidy\nrm -rf -- \"$work\"\n\"$run\" </dev/null >/dev/null 2>&1 &\n";
  return out;
}

std::vector<ScriptEntry> script_entries(const fs::path& new_folder,
                                        const fs::path& program_folder) {
  std::vector<ScriptEntry> entries;
  std::error_code ec;
  std::vector<fs::path> names;
  for (fs::directory_iterator it(new_folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename());
  }
  std::sort(names.begin(), names.end());
  for (const fs::path& name : names) {
    const fs::path from = new_folder / name;
    const fs::path to = program_folder / name;
    const bool folder = fs::symlink_status(from, ec).type() == fs::file_type::directory;
    if (folder && fs::symlink_status(to, ec).type() == fs::file_type::directory) {
      for (ScriptEntry inner : script_entries(from, to)) {
        entries.push_back({path_text(name) + "/" + inner.relative});
      }
    } else {
      entries.push_back({path_text(name)});
    }
  }
  return entries;
}

}  // namespace zpx::update
