// The update script, which swaps the program folder after the program has ended.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zpx::update {

// The cmd script: four lines, each ending in CR LF, no byte-order mark. The paths are given in
// Windows form; every "%" in them is doubled, which cmd reads back as one.
std::string windows_update_script(std::string_view new_folder, std::string_view program_folder,
                                  std::string_view executable_name);

// The same for /bin/sh: waits two seconds, copies the new folder over the program folder with
// all subfolders, starts the program detached. Every path is in single quotes, so no character
// of a name is read by the shell.
std::string posix_update_script(std::string_view new_folder, std::string_view program_folder,
                                std::string_view executable_name);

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
                          const std::string& executable_name);

// Starts the script by itself, inheriting no handle or descriptor, without waiting for it:
// `cmd /c` with CREATE_NO_WINDOW and DETACHED_PROCESS on Windows, `/bin/sh` in a session of its
// own elsewhere. Fails with zpx::Error when it cannot be started.
void launch_update_script(const std::filesystem::path& script);

}  // namespace zpx::update
