// A certificate authority that only the update tests trust, made with openssl on first use;
// its keys live in a scratch folder that is removed when the tests end.
#pragma once

#include <filesystem>
#include <string>

namespace zpx::testing {

// A server certificate (chain up to, not including, its authority) and its private key.
struct ServerIdentity {
  std::filesystem::path chain;
  std::filesystem::path key;
};

struct TestPki {
  std::filesystem::path ca_certificate;
  ServerIdentity localhost;    // for 127.0.0.1, signed by the test authority
  ServerIdentity other_host;   // for another host name, signed by the test authority
  ServerIdentity self_signed;  // for 127.0.0.1, signed by itself

  // The authority's certificate as PEM text.
  std::string ca_pem() const;
};

const TestPki& test_pki();

}  // namespace zpx::testing
