// The new program folder of an extracted package.
#pragma once

#include <filesystem>
#include <string>

namespace zpx::update {

inline constexpr const char* MISSING_EXECUTABLE = "받은 zip에 실행파일이 없음";

// Fails with zpx::Error(MISSING_EXECUTABLE) when nothing named `executable_name` lies in
// `new_folder` (also when the folder itself is missing).
void require_executable(const std::filesystem::path& new_folder,
                        const std::string& executable_name);

// Makes the executable and every loadable module (".so") beneath `new_folder` executable by
// whoever may read it, whatever modes the archive gave them (none, for MS-DOS attributes).
// Fails with zpx::Error when a mode cannot be set.
void make_runnable(const std::filesystem::path& new_folder, const std::string& executable_name);

// Fails with zpx::Error unless `program` is a regular file that this system can start: on
// POSIX systems executable by its owner; and a program of the same format and machine as the
// running executable (ELF class, byte order and machine, or PE machine), or on POSIX systems a
// script with a "#!" line.
void require_startable(const std::filesystem::path& program);

}  // namespace zpx::update
