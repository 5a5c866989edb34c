#include "xls/crypt/package_decryptor.h"

#include "base/errors.h"
#include "base/little_endian.h"

#include <algorithm>
#include <cstring>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/nettle-meta.h>

namespace varnex {

namespace {

constexpr std::size_t kSegmentSize = 4096;
constexpr std::size_t kAesBlock = 16;
constexpr std::uint32_t kStandardSpinCount = 50000;
constexpr std::uint32_t kAlgAes128 = 0x660E, kAlgAes192 = 0x660F, kAlgAes256 = 0x6610, kAlgSha1 = 0x8004;
constexpr std::uint8_t kVerifierInputBlock[8] = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
constexpr std::uint8_t kVerifierValueBlock[8] = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
constexpr std::uint8_t kEncryptedKeyBlock[8] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
constexpr std::uint8_t kHmacKeyBlock[8] = {0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
constexpr std::uint8_t kHmacValueBlock[8] = {0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};

using TBytes = std::vector<std::uint8_t>;

[[noreturn]] void Invalid() { throw TAdapterError(adapter_error::FileInvalid); }
[[noreturn]] void WrongPassword() { throw TAdapterError(adapter_error::InvalidPassword); }

const nettle_hash& HashOf(TPackageHash hash)
{
    switch (hash) {
    case TPackageHash::Sha1: return nettle_sha1;
    case TPackageHash::Sha256: return nettle_sha256;
    case TPackageHash::Sha384: return nettle_sha384;
    case TPackageHash::Sha512: return nettle_sha512;
    }
    return nettle_sha1;
}

// H(a || b), the step of every derivation below.
TBytes Hash(TPackageHash kind, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b = {})
{
    const nettle_hash& h = HashOf(kind);
    std::vector<std::uint8_t> context(h.context_size);
    h.init(context.data());
    h.update(context.data(), a.size(), a.data());
    h.update(context.data(), b.size(), b.data());
    TBytes digest(h.digest_size);
    h.digest(context.data(), digest.size(), digest.data());
    return digest;
}

TBytes PasswordBytes(std::u16string_view password)
{
    TBytes bytes;
    bytes.reserve(password.size() * 2);
    for (char16_t c : password) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// H0 = H(salt || password), then spinCount times H(iterator || previous).
TBytes IteratedPasswordHash(TPackageHash kind, std::span<const std::uint8_t> salt, std::u16string_view password,
                            std::uint32_t spinCount)
{
    TBytes hash = Hash(kind, salt, PasswordBytes(password));
    std::uint8_t iterator[4];
    for (std::uint32_t i = 0; i < spinCount; ++i) {
        PutUInt32Le(iterator, i);
        hash = Hash(kind, iterator, hash);
    }
    return hash;
}

// Cut to `size` bytes, or padded with 0x36 up to it.
TBytes Fit(TBytes bytes, std::size_t size)
{
    bytes.resize(size, 0x36);
    return bytes;
}

const nettle_cipher* AesFor(std::size_t keyBytes)
{
    switch (keyBytes) {
    case 16: return &nettle_aes128;
    case 24: return &nettle_aes192;
    case 32: return &nettle_aes256;
    default: return nullptr;
    }
}

// AES over whole blocks: CBC with an IV, ECB without one. The data is decrypted in place.
void AesDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, std::span<std::uint8_t> data)
{
    const nettle_cipher* aes = AesFor(key.size());
    if (aes == nullptr) WrongPassword();
    if (data.size() % kAesBlock != 0) Invalid();
    std::vector<std::uint8_t> context(aes->context_size);
    aes->set_decrypt_key(context.data(), key.data());
    if (iv.empty()) {
        aes->decrypt(context.data(), data.size(), data.data(), data.data());
        return;
    }
    std::uint8_t chain[kAesBlock];
    std::copy_n(iv.begin(), kAesBlock, chain);
    cbc_decrypt(context.data(), aes->decrypt, kAesBlock, chain, data.size(), data.data(), data.data());
}

TBytes AesDecrypted(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                    std::span<const std::uint8_t> data)
{
    TBytes out(data.begin(), data.end());
    AesDecrypt(key, iv, out);
    return out;
}

TBytes Hmac(TPackageHash kind, std::span<const std::uint8_t> key, std::span<const std::uint8_t> message)
{
    const nettle_hash& h = HashOf(kind);
    std::vector<std::uint8_t> outer(h.context_size), inner(h.context_size), state(h.context_size);
    hmac_set_key(outer.data(), inner.data(), state.data(), &h, key.size(), key.data());
    hmac_update(state.data(), &h, message.size(), message.data());
    TBytes digest(h.digest_size);
    hmac_digest(outer.data(), inner.data(), state.data(), &h, digest.size(), digest.data());
    return digest;
}

bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    if (a.size() != b.size()) return false;
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

// The fields of a standard EncryptionInfo stream that the key needs.
struct TStandardInfo {
    std::uint32_t AlgId = 0;
    std::uint32_t AlgIdHash = 0;
    std::uint32_t KeyBits = 0;
    std::span<const std::uint8_t> Salt;
    std::span<const std::uint8_t> EncryptedVerifier;
    std::span<const std::uint8_t> EncryptedVerifierHash;
};

TStandardInfo ParseStandardInfo(std::span<const std::uint8_t> info)
{
    // Version (4), flags (4), header size (4), then the header and the verifier.
    if (info.size() < 12) Invalid();
    const std::uint32_t headerSize = GetUInt32Le(info.data() + 8);
    if (headerSize < 32 || headerSize > info.size() - 12) Invalid();
    const std::uint8_t* header = info.data() + 12;
    TStandardInfo s;
    s.AlgId = GetUInt32Le(header + 8);
    s.AlgIdHash = GetUInt32Le(header + 12);
    s.KeyBits = GetUInt32Le(header + 16);
    std::span<const std::uint8_t> verifier = info.subspan(12 + headerSize);
    if (verifier.size() < 4) Invalid();
    const std::uint32_t saltSize = GetUInt32Le(verifier.data());
    if (saltSize != 16 || verifier.size() < 4 + 16 + 16 + 4 + 32) Invalid();
    s.Salt = verifier.subspan(4, 16);
    s.EncryptedVerifier = verifier.subspan(20, 16);
    s.EncryptedVerifierHash = verifier.subspan(40, 32);
    return s;
}

// The package key's own IV for a block key: H(keyData salt || block key), fitted to the block size.
TBytes PackageIv(const TPackageKey& key, const std::uint8_t (&blockKey)[8])
{
    return Fit(Hash(key.Hash, key.Salt, blockKey), key.BlockSize);
}

// The HMAC key and value of dataIntegrity, decrypted with the package key. The key is a salt padded with
// zero bytes to whole blocks; HMAC pads a short key with zero bytes itself, so the padded key gives the
// same HMAC as the salt alone.
void AddIntegrityCheck(const TAgileEncryption& info, TPackageKey& key)
{
    if (info.EncryptedHmacKey.empty() && info.EncryptedHmacValue.empty()) return;
    if (info.EncryptedHmacKey.empty() || info.EncryptedHmacValue.empty()) Invalid();
    key.IntegrityKey = AesDecrypted(key.Key, PackageIv(key, kHmacKeyBlock), info.EncryptedHmacKey);
    key.IntegrityValue = AesDecrypted(key.Key, PackageIv(key, kHmacValueBlock), info.EncryptedHmacValue);
    const std::size_t digestSize = HashOf(key.Hash).digest_size;
    if (key.IntegrityValue.size() < digestSize) Invalid();
    key.IntegrityValue.resize(digestSize);
}

}  // namespace

TPackageEncryptionKind PackageEncryptionKind(std::span<const std::uint8_t> encryptionInfo)
{
    if (encryptionInfo.size() < 8) Invalid();
    const std::uint16_t major = GetUInt16Le(encryptionInfo.data());
    const std::uint16_t minor = GetUInt16Le(encryptionInfo.data() + 2);
    if (major == 4 && minor == 4) return TPackageEncryptionKind::Agile;
    if ((major == 2 || major == 3 || major == 4) && minor == 2) return TPackageEncryptionKind::Standard;
    return TPackageEncryptionKind::Unsupported;
}

std::string_view AgileDescriptor(std::span<const std::uint8_t> encryptionInfo)
{
    if (encryptionInfo.size() < 8) Invalid();
    return {reinterpret_cast<const char*>(encryptionInfo.data()) + 8, encryptionInfo.size() - 8};
}

TPackageKey StandardPackageKey(std::span<const std::uint8_t> encryptionInfo, std::u16string_view password)
{
    const TStandardInfo s = ParseStandardInfo(encryptionInfo);
    const std::size_t keyBytes = s.AlgId == kAlgAes128   ? 16
                                 : s.AlgId == kAlgAes192 ? 24
                                 : s.AlgId == kAlgAes256 ? 32
                                                         : 0;
    if (keyBytes == 0 || (s.AlgIdHash != kAlgSha1 && s.AlgIdHash != 0)) WrongPassword();
    if (s.KeyBits != 0 && s.KeyBits != keyBytes * 8) Invalid();
    const TBytes h = IteratedPasswordHash(TPackageHash::Sha1, s.Salt, password, kStandardSpinCount);
    std::uint8_t block[4];
    PutUInt32Le(block, 0);
    const TBytes final = Hash(TPackageHash::Sha1, h, block);
    // The key is the start of H(0x36-pad ^ final) || H(0x5C-pad ^ final).
    TBytes pad1(64, 0x36), pad2(64, 0x5C);
    for (std::size_t i = 0; i < final.size(); ++i) {
        pad1[i] ^= final[i];
        pad2[i] ^= final[i];
    }
    TBytes derived = Hash(TPackageHash::Sha1, pad1);
    const TBytes second = Hash(TPackageHash::Sha1, pad2);
    derived.insert(derived.end(), second.begin(), second.end());
    derived.resize(keyBytes);

    const TBytes verifier = AesDecrypted(derived, {}, s.EncryptedVerifier);
    const TBytes verifierHash = AesDecrypted(derived, {}, s.EncryptedVerifierHash);
    const TBytes expected = Hash(TPackageHash::Sha1, verifier);
    if (!ConstantTimeEqual(expected, std::span(verifierHash).first(expected.size()))) WrongPassword();
    TPackageKey key;
    key.Kind = TPackageEncryptionKind::Standard;
    key.Key = std::move(derived);
    return key;
}

TPackageKey AgilePackageKey(const TAgileEncryption& info, std::u16string_view password)
{
    if (!info.KeyCipherIsAesCbc || !info.PasswordCipherIsAesCbc) WrongPassword();
    if (info.SpinCount > kMaxPackageSpinCount) Invalid();
    if (info.PasswordBlockSize != kAesBlock || info.BlockSize != kAesBlock) Invalid();
    if (AesFor(info.PasswordKeyBits / 8) == nullptr || info.PasswordKeyBits % 8 != 0) WrongPassword();
    if (AesFor(info.KeyBits / 8) == nullptr || info.KeyBits % 8 != 0) WrongPassword();
    if (info.PasswordSalt.size() < kAesBlock || info.KeySalt.size() < kAesBlock) Invalid();

    const TBytes h = IteratedPasswordHash(info.PasswordHash, info.PasswordSalt, password, info.SpinCount);
    const std::size_t passwordKeyBytes = info.PasswordKeyBits / 8;
    auto keyFor = [&](const std::uint8_t(&blockKey)[8]) {
        return Fit(Hash(info.PasswordHash, h, blockKey), passwordKeyBytes);
    };
    const std::span<const std::uint8_t> iv = std::span(info.PasswordSalt).first(kAesBlock);
    if (info.EncryptedVerifierHashInput.empty() || info.EncryptedVerifierHashValue.empty() ||
        info.EncryptedKeyValue.size() < info.KeyBits / 8)
        Invalid();
    const TBytes input = AesDecrypted(keyFor(kVerifierInputBlock), iv, info.EncryptedVerifierHashInput);
    const TBytes value = AesDecrypted(keyFor(kVerifierValueBlock), iv, info.EncryptedVerifierHashValue);
    const TBytes expected =
        Hash(info.PasswordHash, std::span(input).first(std::min(input.size(), info.PasswordSalt.size())));
    if (value.size() < expected.size() || !ConstantTimeEqual(expected, std::span(value).first(expected.size())))
        WrongPassword();
    TBytes key = AesDecrypted(keyFor(kEncryptedKeyBlock), iv, info.EncryptedKeyValue);
    key.resize(info.KeyBits / 8);
    TPackageKey result;
    result.Kind = TPackageEncryptionKind::Agile;
    result.Key = std::move(key);
    result.Salt = info.KeySalt;
    result.Hash = info.KeyHash;
    result.BlockSize = info.BlockSize;
    AddIntegrityCheck(info, result);
    return result;
}

std::vector<std::uint8_t> DecryptPackage(const TPackageKey& key, std::span<const std::uint8_t> encryptedPackage)
{
    if (encryptedPackage.size() < 8) Invalid();
    // The HMAC covers the whole stream, its size field included.
    if (!key.IntegrityKey.empty() &&
        !ConstantTimeEqual(Hmac(key.Hash, key.IntegrityKey, encryptedPackage), key.IntegrityValue))
        throw TAdapterError(adapter_error::PackageAltered);
    const std::uint64_t size = GetUInt64Le(encryptedPackage.data());
    std::span<const std::uint8_t> data = encryptedPackage.subspan(8);
    // Encrypted data comes in whole blocks; some writers add a few bytes after the last one.
    data = data.first(data.size() - data.size() % kAesBlock);
    if (size > data.size()) Invalid();
    TBytes out(data.begin(), data.end());
    if (key.Kind == TPackageEncryptionKind::Standard) {
        AesDecrypt(key.Key, {}, out);
    } else {
        for (std::size_t at = 0, segment = 0; at < out.size(); at += kSegmentSize, ++segment) {
            std::uint8_t index[4];
            PutUInt32Le(index, static_cast<std::uint32_t>(segment));
            const TBytes iv = Fit(Hash(key.Hash, key.Salt, index), key.BlockSize);
            const std::size_t length = std::min(kSegmentSize, out.size() - at);
            AesDecrypt(key.Key, iv, std::span(out).subspan(at, length));
        }
    }
    out.resize(static_cast<std::size_t>(size));
    return out;
}

bool DecodeBase64(std::u16string_view text, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::uint32_t bits = 0;
    int count = 0;
    for (char16_t c : text) {
        int v;
        if (c >= u'A' && c <= u'Z') v = c - u'A';
        else if (c >= u'a' && c <= u'z') v = c - u'a' + 26;
        else if (c >= u'0' && c <= u'9') v = c - u'0' + 52;
        else if (c == u'+') v = 62;
        else if (c == u'/') v = 63;
        else if (c == u'=' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') continue;
        else return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return true;
}

}  // namespace varnex
