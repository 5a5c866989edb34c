#pragma once
// Decryption of an encrypted package (the EncryptionInfo and EncryptedPackage streams of a compound file):
// the standard kind (AES, SHA-1 key derivation) and the agile kind (AES, SHA-1 to SHA-512).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnex {

enum class TPackageEncryptionKind { Standard, Agile, Unsupported };

// The kind by the version of an EncryptionInfo stream; adapter error 4 when it is too short for one.
TPackageEncryptionKind PackageEncryptionKind(std::span<const std::uint8_t> encryptionInfo);
// The XML descriptor that follows the 8-byte version of an agile EncryptionInfo stream.
std::string_view AgileDescriptor(std::span<const std::uint8_t> encryptionInfo);

enum class TPackageHash { Sha1, Sha256, Sha384, Sha512 };

// The values an agile descriptor gives: its keyData element and its password key encryptor, each binary
// value already decoded from base64.
struct TAgileEncryption {
    // keyData: how the package itself is encrypted.
    std::vector<std::uint8_t> KeySalt;
    TPackageHash KeyHash = TPackageHash::Sha1;
    std::uint32_t KeyBits = 0;
    std::uint32_t BlockSize = 0;
    bool KeyCipherIsAesCbc = false;
    // encryptedKey: how the package key is encrypted with the password.
    std::vector<std::uint8_t> PasswordSalt;
    TPackageHash PasswordHash = TPackageHash::Sha1;
    std::uint32_t PasswordKeyBits = 0;
    std::uint32_t PasswordBlockSize = 0;
    bool PasswordCipherIsAesCbc = false;
    std::uint32_t SpinCount = 0;
    std::vector<std::uint8_t> EncryptedVerifierHashInput;
    std::vector<std::uint8_t> EncryptedVerifierHashValue;
    std::vector<std::uint8_t> EncryptedKeyValue;
    // dataIntegrity: the HMAC of the EncryptedPackage stream and its key, both encrypted with the package
    // key; empty when the descriptor has none.
    std::vector<std::uint8_t> EncryptedHmacKey;
    std::vector<std::uint8_t> EncryptedHmacValue;
};

// Largest spin count the format allows; a higher one is refused before any hashing.
inline constexpr std::uint32_t kMaxPackageSpinCount = 10'000'000;

// The key that decrypts the package, with what its segments need.
struct TPackageKey {
    TPackageEncryptionKind Kind = TPackageEncryptionKind::Unsupported;
    std::vector<std::uint8_t> Key;
    std::vector<std::uint8_t> Salt;  // agile: keyData's salt, the source of each segment's IV
    TPackageHash Hash = TPackageHash::Sha1;
    std::uint32_t BlockSize = 16;
    // agile with dataIntegrity: the HMAC key and the HMAC the whole EncryptedPackage stream must have.
    std::vector<std::uint8_t> IntegrityKey;
    std::vector<std::uint8_t> IntegrityValue;
};

// Keys from the password. A password that does not fit raises adapter error 52, and so does a cipher or
// hash that cannot be decrypted; values out of their range raise adapter error 4.
TPackageKey StandardPackageKey(std::span<const std::uint8_t> encryptionInfo, std::u16string_view password);
TPackageKey AgilePackageKey(const TAgileEncryption& info, std::u16string_view password);

// The package from the EncryptedPackage stream: its 8-byte size, then the encrypted bytes. A size beyond
// what the stream holds raises adapter error 4; a stream whose HMAC differs from the one the key carries
// raises adapter error 362 (the file was altered or damaged after it was saved).
std::vector<std::uint8_t> DecryptPackage(const TPackageKey& key, std::span<const std::uint8_t> encryptedPackage);

// Base64 as the descriptor writes it (whitespace skipped); nothing on a character outside the alphabet.
bool DecodeBase64(std::u16string_view text, std::vector<std::uint8_t>& out);

}  // namespace varnex
