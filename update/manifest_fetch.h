// The version manifest from the update server.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "update/update_server.h"

namespace zpx::update {

// A larger manifest body is a failure: the manifest is small, and it is read whole.
inline constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

struct FetchSettings {
  std::string version_url{UPDATE_VERSION_URL};
  // On connecting, and on each wait for data.
  std::chrono::milliseconds timeout{15000};
  // When set, the PEM certificates trusted instead of the system's (a test's own authority).
  // Text, not QSslCertificate objects: those belong to the TLS backend of the application they
  // were made under, and the call may make its own.
  std::string trusted_ca_pem;
};

// The manifest in a body: the parsed JSON when the bytes are UTF-8 without a byte-order mark
// and hold one JSON object; else nothing.
std::optional<json> manifest_from_body(std::string_view body);

// The version manifest: an HTTPS GET of `settings.version_url` with "User-Agent: ZPX-env",
// following redirects but never to plain HTTP, the certificate and host name verified. Nothing
// on any failure (no connection, time-out, a status other than 2xx, a body that is no
// manifest); reports nothing. Makes a QCoreApplication for the call when there is none.
std::optional<json> fetch_latest(const FetchSettings& settings = {});

}  // namespace zpx::update
