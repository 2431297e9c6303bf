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

}  // namespace zpx::update
