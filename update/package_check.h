// The downloaded package against its manifest: the SHA-256 digest and the Ed25519 signature.
#pragma once

#include <filesystem>
#include <string>

#include "base/json.h"

namespace zpx::update {

// The SHA-256 of the file's bytes as 64 lower-case hex digits, read in chunks. Fails with
// zpx::Error when the file cannot be read.
std::string sha256_hex(const std::filesystem::path& file);

// Fails with zpx::Error unless the file's SHA-256 is `expected`, hex text in either case.
void check_digest(const std::filesystem::path& file, const json& expected);

// Fails with zpx::Error unless `signature` is the base64 text of a valid Ed25519 signature of
// the file's bytes under `public_key` (base64 of 32 bytes), checked with OpenSSL.
void check_signature(const std::filesystem::path& file, const json& signature,
                     const std::string& public_key);

// The checks that `manifest` and the key call for: the digest when the manifest has a `sha256`
// member that is not null; the signature whenever `public_key` is set, so a manifest without
// one is refused then.
void check_package(const std::filesystem::path& file, const json& manifest,
                   const std::string& public_key);

}  // namespace zpx::update
