#include "tests/update/test_pki.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace zpx::testing {
namespace {

namespace fs = std::filesystem;

void openssl(const std::vector<std::string>& args) {
  const ProgramRun run = run_program(ZPX_OPENSSL_PROGRAM, args);
  if (run.exit_status != 0) {
    throw std::runtime_error("openssl failed: " + run.err);
  }
}

// A P-256 key and a certificate request for `subject_alt_name`, signed by the test authority.
ServerIdentity signed_identity(const fs::path& dir, const std::string& name,
                               const std::string& subject_alt_name) {
  const std::string key = (dir / (name + ".key")).string();
  const std::string request = (dir / (name + ".csr")).string();
  const std::string certificate = (dir / (name + ".crt")).string();
  const fs::path extensions = dir / (name + ".ext");
  write_file(extensions,
             "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
             "extendedKeyUsage=serverAuth\nsubjectAltName=" +
                 subject_alt_name + "\n");
  openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", key, "-out", request, "-subj", "/CN=" + name});
  openssl({"x509", "-req", "-in", request, "-CA", (dir / "ca.crt").string(), "-CAkey",
           (dir / "ca.key").string(), "-CAcreateserial", "-days", "2", "-extfile",
           extensions.string(), "-out", certificate});
  return {certificate, key};
}

struct GeneratedPki {
  TempDir dir;
  TestPki pki;

  GeneratedPki() {
    const fs::path& d = dir.path();
    pki.ca_certificate = d / "ca.crt";
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", (d / "ca.key").string(), "-out", pki.ca_certificate.string(), "-days", "2",
             "-subj", "/CN=ZPX update test authority", "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"});
    pki.localhost = signed_identity(d, "localhost", "IP:127.0.0.1");
    pki.other_host = signed_identity(d, "other-host", "DNS:other-host.zpx.invalid");
    pki.self_signed = {d / "self-signed.crt", d / "self-signed.key"};
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", pki.self_signed.key.string(), "-out", pki.self_signed.chain.string(),
             "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  }
};

}  // namespace

std::string TestPki::ca_pem() const { return read_file(ca_certificate); }

const TestPki& test_pki() {
  static const GeneratedPki generated;
  return generated.pki;
}

}  // namespace zpx::testing
