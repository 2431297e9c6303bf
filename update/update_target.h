// The running program as an update and its script find it again.
#pragma once

#include <filesystem>
#include <string>

namespace zpx::update {

// Where an update goes: the running program's folder (absolute, links resolved), its
// executable's file name as started, the system's temporary folder; and the public key.
struct UpdateTarget {
  std::filesystem::path program_folder;
  std::string executable_name;
  std::filesystem::path temp_folder;
  std::string public_key;  // base64 Ed25519, empty: no signature needed
  // PEM certificates trusted instead of the system's; empty: the system's (tests only).
  std::string trusted_ca_pem;
};

// The real one; public_key from the build setting ZPX_UPDATE_PUBLIC_KEY. Fails with zpx::Error
// when the program cannot tell where it lies.
UpdateTarget running_program();

// The name of each attempt's update folder in the temporary folder begins with this.
inline constexpr const char* UPDATE_FOLDER_PREFIX = "zpx-update-";

}  // namespace zpx::update
