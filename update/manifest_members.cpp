#include "update/manifest_members.h"

#include "update/update_server.h"

namespace zpx::update {

std::string package_url(const json& manifest) {
  const auto url = manifest.is_object() ? manifest.find("url") : manifest.end();
  if (url == manifest.end() || url->is_null()) return std::string(UPDATE_ZIP_URL);
  if (!url->is_string()) return url->dump();  // no address: the HTTPS test refuses it
  const std::string& text = url->get_ref<const std::string&>();
  return text.empty() ? std::string(UPDATE_ZIP_URL) : text;
}

json platform_manifest(const json& manifest, bool windows) {
  if (!windows || !manifest.is_object()) return manifest;
  const auto own = manifest.find("windows");
  if (own == manifest.end() || !own->is_object()) return manifest;
  json result = manifest;
  for (const char* name : {"url", "sha256", "signature"}) {
    if (const auto value = own->find(name); value != own->end()) {
      result[name] = *value;
    } else {
      result.erase(name);
    }
  }
  return result;
}

std::optional<std::string> deb_url(const json& manifest) {
  if (!manifest.is_object()) return std::nullopt;
  const auto deb = manifest.find("deb");
  if (deb == manifest.end() || !deb->is_object()) return std::nullopt;
  const auto url = deb->find("url");
  if (url == deb->end() || !url->is_string() || url->get<std::string>().empty()) {
    return std::nullopt;
  }
  return url->get<std::string>();
}

json platform_manifest(const json& manifest) {
#ifdef _WIN32
  return platform_manifest(manifest, true);
#else
  return platform_manifest(manifest, false);
#endif
}

}  // namespace zpx::update
