// The update script, which swaps the program folder after the program has ended.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zpx::update {

// What a script swaps: folders and names are UTF-8 text in the system's own form.
struct ScriptPaths {
  std::string new_folder;      // the extracted program folder
  std::string program_folder;  // the folder that is replaced
  std::string executable_name;
  std::string update_folder;  // the attempt's own folder; the script removes it at its end
};

// One thing the POSIX script puts in place, relative to both folders with "/" between parts:
// a file, or a whole folder that the program folder lacks.
struct ScriptEntry {
  std::string relative;
};

// The cmd script: ASCII lines, each ending in CR LF, no byte-order mark. It takes the folders,
// the executable's name and the entries (the POSIX script's, numbered ZPX_UPDATE_1 ... _COUNT)
// from the environment that launch_update_script sets, so that cmd never reads a path in the
// console's code page. It waits for the program to end; copies every entry beside its old self
// as "<name>.zpx-new" (folders with robocopy, or xcopy when robocopy fails); once all are
// there, renames each old one to "<name>.zpx-old" and the new one into its place, which Windows
// allows for a running program's files too; then removes the old ones it can, starts the program
// and removes the update folder. When any step fails it undoes the steps done, starts the old
// program and leaves "report" in the update folder: the entry's name from "names\<number>",
// which the launch writes in UTF-8, and the reason.
std::string windows_update_script();

// The script for /bin/sh: waits two seconds; writes every entry beside its old self under a
// temporary name ("<name>.zpx-new"); once all are written, keeps each old file under a second
// name and renames the new one over it, so that no file that a running copy uses is ever
// written into; then removes the old ones and starts the program. When any step fails it puts
// the old files back, starts the old program and writes the reason to "report" in the update
// folder. Every path is in single quotes, so no character of a name is read by the shell.
std::string posix_update_script(const ScriptPaths& paths, const std::vector<ScriptEntry>& entries);

// The POSIX entries of `new_folder` against `program_folder`: every file, and every folder
// that the program folder does not hold as a folder, in a stable order.
std::vector<ScriptEntry> script_entries(const std::filesystem::path& new_folder,
                                        const std::filesystem::path& program_folder);

// The file name the script starts again: on POSIX the one the program was started by (`started`,
// the application's first argument; else the executable's), so that a renamed program keeps its
// name; on Windows the executable's own, since Qt there takes the window's stand-in arguments
// over the command line, and they name no ".exe".
std::string restarted_name(const std::string& started, const std::filesystem::path& executable);

// The file name of this system's update script: "zpx-update.bat" on Windows.
std::string update_script_name();

// This system's script for absolute paths.
std::string update_script(const std::filesystem::path& new_folder,
                          const std::filesystem::path& program_folder,
                          const std::string& executable_name,
                          const std::filesystem::path& update_folder);

// The name of the report that a failed script leaves in its update folder.
inline constexpr const char* INSTALL_REPORT = "report";

// Starts the script by itself, inheriting no handle or descriptor, without waiting for it:
// `cmd /c` with CREATE_NO_WINDOW and DETACHED_PROCESS on Windows, with the paths and entries in
// its environment (a path holding "!", which cmd would lose, is refused); `/bin/sh` in a session
// of its own elsewhere. Fails with zpx::Error when it cannot be started.
void launch_update_script(const std::filesystem::path& script, const ScriptPaths& paths);

}  // namespace zpx::update
