// An Ed25519 key pair made for a test, with OpenSSL, and signatures by it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace zpx::testing {

class SigningKey {
 public:
  SigningKey();
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  // The public key as the build setting holds it: base64 of its 32 bytes.
  std::string public_key_base64() const;
  // The base64 signature of `bytes`.
  std::string sign_base64(std::string_view bytes) const;

 private:
  EVP_PKEY* key_;
};

std::string base64(std::string_view bytes);

// The SHA-256 of `bytes` in lower-case hex.
std::string sha256_of(std::string_view bytes);

}  // namespace zpx::testing
