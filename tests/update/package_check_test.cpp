/*
 * Checks the digest and signature rules that decide whether a downloaded package is accepted.
 * sha256_hex is compared with known digests first. Then check_package gets the same short file
 * again and again, with manifests that vary in their sha256 and signature members, and the start
 * of the error text shows which rule refused. Signatures come from key(), whose public half is
 * passed in as the built-in key, while other_key() supplies a well-formed signature by the wrong
 * signer. The last table keeps the signature good and breaks the public key.
 */
#include "update/package_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/error.h"
#include "tests/support/test_support.h"
#include "tests/support/throws.h"
#include "tests/update/signing_fixture.h"

namespace zpx::update {
namespace {

using zpx::testing::SigningKey;
using zpx::testing::TempDir;
using zpx::testing::write_file;

struct DigestRow {
  const char* name;
  std::string bytes;
  // In lower case, because the result is compared as exact text.
  std::string hex;
};

void PrintTo(const DigestRow& row, std::ostream* out) { *out << row.name; }

class Sha256Test : public ::testing::TestWithParam<DigestRow> {};

TEST_P(Sha256Test, IsTheKnownDigest) {
  const TempDir scratch;
  write_file(scratch / "p.zip", GetParam().bytes);
  EXPECT_EQ(sha256_hex(scratch / "p.zip"), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Sha256Test,
    ::testing::Values(
        DigestRow{"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestRow{"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Longer than one read, so that the chunks are joined right.
        DigestRow{"a_million_a", std::string(1000000, 'a'),
                  "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sha256Test, AMissingFileFails) {
  const TempDir scratch;
  // A missing file must not pass for an empty one, which has a valid digest of its own, as the
  // first row shows.
  EXPECT_THROW(sha256_hex(scratch / "none.zip"), Error);
}

// ---- The manifest's members against the file.

const SigningKey& key() {
  // Made on first use and then shared, so the signatures in the table and the public key given to
  // check_package belong to the same pair.
  static const SigningKey k;
  return k;
}

const SigningKey& other_key() {
  static const SigningKey k;
  return k;
}

// It only begins like a ZIP file; the accepted rows show that check_package needs no readable
// archive. The space after \x04 matters, since a hex digit there would be read as part of the
// escape.
constexpr const char* kPackage = "PK\x03\x04 the package's bytes";

struct CheckRow {
  const char* name;
  json manifest;                     // built by the row's maker below
  bool with_key;                     // the build has a public key
  std::optional<std::string> error;  // nothing: accepted
};

void PrintTo(const CheckRow& row, std::ostream* out) { *out << row.name; }

class CheckPackageTest : public ::testing::TestWithParam<CheckRow> {};

TEST_P(CheckPackageTest, AcceptsOnlyWhatMatches) {
  const TempDir scratch;
  write_file(scratch / "ZPX-env.zip", kPackage);
  const std::string public_key = GetParam().with_key ? key().public_key_base64() : "";
  if (!GetParam().error) {
    EXPECT_NO_THROW(check_package(scratch / "ZPX-env.zip", GetParam().manifest, public_key));
    return;
  }
  // Only the beginning is compared, so the error may go on with details.
  EXPECT_THROW_MSG(check_package(scratch / "ZPX-env.zip", GetParam().manifest, public_key), Error,
                   ::testing::StartsWith(*GetParam().error));
}

std::string digest() { return zpx::testing::sha256_of(kPackage); }
std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can have, so the character is
  // made unsigned first. Digits stay as they are.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string flipped_last_hex(std::string s) {
  // Turns 0 into 1 and any other digit into 0, so the text always changes but keeps its length and
  // remains valid hex. The refusal is then due to the value and not to the form. The text must not
  // be empty.
  s.back() = s.back() == '0' ? '1' : '0';
  return s;
}

const char* const kMismatch = "the downloaded package does not match its SHA-256";
const char* const kNoSignature = "the manifest has no signature of the package";
const char* const kNotSignature = "the manifest's signature is not an Ed25519 signature";
const char* const kInvalid = "the package's signature is not valid";

// A digest is compared whenever the manifest has one, and a null counts as absent, but an empty
// text counts as a mismatch. The signature is ignored without a key and required with one. A good
// signature does not excuse a wrong digest. The signature must cover the package's bytes: one over
// the hex digest is refused. "short" is valid base64 but decodes to 5 bytes, while an Ed25519
// signature has 64.
INSTANTIATE_TEST_SUITE_P(
    Manifests, CheckPackageTest,
    ::testing::Values(
        CheckRow{"nothing_to_check", json::object(), false, std::nullopt},
        CheckRow{"digest_matches", {{"sha256", digest()}}, false, std::nullopt},
        CheckRow{"digest_in_capitals", {{"sha256", upper(digest())}}, false, std::nullopt},
        CheckRow{"digest_null_is_absent", {{"sha256", nullptr}}, false, std::nullopt},
        CheckRow{"digest_differs", {{"sha256", flipped_last_hex(digest())}}, false, kMismatch},
        CheckRow{"digest_of_nothing",
                 {{"sha256", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
                 false,
                 kMismatch},
        CheckRow{"digest_empty", {{"sha256", ""}}, false, kMismatch},
        CheckRow{"digest_not_text", {{"sha256", 12}}, false, "the manifest's sha256 is not text"},
        CheckRow{"signature_ignored_without_a_key",
                 {{"signature", "not even base64"}},
                 false,
                 std::nullopt},
        CheckRow{
            "signature_valid", {{"signature", key().sign_base64(kPackage)}}, true, std::nullopt},
        CheckRow{"signature_and_digest_valid",
                 {{"sha256", digest()}, {"signature", key().sign_base64(kPackage)}},
                 true,
                 std::nullopt},
        CheckRow{
            "valid_signature_but_digest_differs",
            {{"sha256", flipped_last_hex(digest())}, {"signature", key().sign_base64(kPackage)}},
            true,
            kMismatch},
        CheckRow{"signature_missing", json::object(), true, kNoSignature},
        CheckRow{"signature_null", {{"signature", nullptr}}, true, kNoSignature},
        CheckRow{"signature_not_text", {{"signature", json::array()}}, true, kNoSignature},
        CheckRow{"signature_not_base64", {{"signature", "@@@@"}}, true, kNotSignature},
        CheckRow{"signature_too_short",
                 {{"signature", zpx::testing::base64("short")}},
                 true,
                 kNotSignature},
        CheckRow{"signature_of_other_bytes",
                 {{"signature", key().sign_base64("other bytes")}},
                 true,
                 kInvalid},
        CheckRow{"signature_by_another_key",
                 {{"signature", other_key().sign_base64(kPackage)}},
                 true,
                 kInvalid},
        CheckRow{"signature_of_the_digest_only",
                 {{"signature", key().sign_base64(digest())}},
                 true,
                 kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeyRow {
  const char* name;
  std::string public_key;
};

void PrintTo(const KeyRow& row, std::ostream* out) { *out << row.name; }

class BuiltInKeyTest : public ::testing::TestWithParam<KeyRow> {};

// The package is signed correctly with key(), so the broken key is the only reason to refuse. A
// key that cannot be used must not be treated like a build without one, where the signature would
// be ignored.
TEST_P(BuiltInKeyTest, ABrokenKeySettingRefusesEveryPackage) {
  const TempDir scratch;
  write_file(scratch / "ZPX-env.zip", kPackage);
  EXPECT_THROW_MSG(
      check_package(scratch / "ZPX-env.zip", {{"signature", key().sign_base64(kPackage)}},
                    GetParam().public_key),
      Error, "the built-in update key is not an Ed25519 key");
}

// An Ed25519 public key has 32 bytes. The rows give text that is not base64, then 16 bytes, then
// 33, which is one too many.
INSTANTIATE_TEST_SUITE_P(
    Keys, BuiltInKeyTest,
    ::testing::Values(KeyRow{"not_base64", "not a key!"},
                      KeyRow{"too_short", zpx::testing::base64("sixteen bytes...")},
                      KeyRow{"too_long", zpx::testing::base64(std::string(33, 'k'))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::update
