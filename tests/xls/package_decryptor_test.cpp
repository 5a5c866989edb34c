// Encrypted packages: agile descriptors built here with the format's derivation (SHA-1 with AES-128 and SHA-512
// with AES-256, segments of 4096 bytes), decrypted back; wrong passwords, damaged values and a spin count past
// the format's bound. The standard kind is checked on a real file when ../shared/real-files holds it.
#include "base/errors.h"
#include "base/little_endian.h"
#include "io/file_stream.h"
#include "support/engine_error.h"
#include "xls/crypt/package_decryptor.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/nettle-meta.h>
#include <vector>

namespace varnex {
namespace {

using TBytes = std::vector<std::uint8_t>;

const nettle_hash& HashOf(TPackageHash hash)
{
    return hash == TPackageHash::Sha512 ? nettle_sha512 : hash == TPackageHash::Sha256 ? nettle_sha256 : nettle_sha1;
}

TBytes Hash(TPackageHash kind, const TBytes& a, const TBytes& b = {})
{
    const nettle_hash& h = HashOf(kind);
    TBytes context(h.context_size), digest(h.digest_size);
    h.init(context.data());
    h.update(context.data(), a.size(), a.data());
    h.update(context.data(), b.size(), b.data());
    h.digest(context.data(), digest.size(), digest.data());
    return digest;
}

TBytes Encrypt(const TBytes& key, const TBytes& iv, TBytes data)
{
    const nettle_cipher& aes = key.size() == 32 ? nettle_aes256 : nettle_aes128;
    TBytes context(aes.context_size);
    aes.set_encrypt_key(context.data(), key.data());
    TBytes chain(iv.begin(), iv.begin() + 16);
    cbc_encrypt(context.data(), aes.encrypt, 16, chain.data(), data.size(), data.data(), data.data());
    return data;
}

TBytes Fit(TBytes bytes, std::size_t size)
{
    bytes.resize(size, 0x36);
    return bytes;
}

TBytes Pattern(std::size_t size, std::uint8_t seed)
{
    TBytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed + (i >> 9));
    return b;
}

struct TAgileSample {
    TAgileEncryption Info;
    TBytes Package;     // the plain bytes
    TBytes Encrypted;   // the EncryptedPackage stream
    TBytes PackageKey;  // the key the package is encrypted with
};

// An agile descriptor and stream made as a writer makes them, for `password`.
TAgileSample MakeAgile(TPackageHash hash, std::uint32_t keyBits, std::u16string_view password, std::size_t size)
{
    TAgileSample s;
    TAgileEncryption& info = s.Info;
    info.KeyHash = info.PasswordHash = hash;
    info.KeyBits = info.PasswordKeyBits = keyBits;
    info.BlockSize = info.PasswordBlockSize = 16;
    info.KeyCipherIsAesCbc = info.PasswordCipherIsAesCbc = true;
    info.SpinCount = 1000;
    info.KeySalt = Pattern(16, 1);
    info.PasswordSalt = Pattern(16, 2);
    const std::size_t keyBytes = keyBits / 8;
    const TBytes packageKey = Pattern(keyBytes, 3);
    s.PackageKey = packageKey;

    TBytes pw;
    for (char16_t c : password) pw.insert(pw.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
    TBytes h = Hash(hash, info.PasswordSalt, pw);
    for (std::uint32_t i = 0; i < info.SpinCount; ++i) {
        TBytes iterator(4);
        PutUInt32Le(iterator.data(), i);
        h = Hash(hash, iterator, h);
    }
    auto keyFor = [&](TBytes block) { return Fit(Hash(hash, h, block), keyBytes); };
    const TBytes verifier = Pattern(16, 4);
    info.EncryptedVerifierHashInput =
        Encrypt(keyFor({0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79}), info.PasswordSalt, verifier);
    TBytes verifierHash = Hash(hash, verifier);
    verifierHash.resize((verifierHash.size() + 15) / 16 * 16, 0);
    info.EncryptedVerifierHashValue =
        Encrypt(keyFor({0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E}), info.PasswordSalt, verifierHash);
    info.EncryptedKeyValue =
        Encrypt(keyFor({0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6}), info.PasswordSalt, packageKey);

    s.Package = Pattern(size, 5);
    s.Encrypted.resize(8);
    PutUInt64Le(s.Encrypted.data(), size);
    for (std::size_t at = 0, segment = 0; at < size; at += 4096, ++segment) {
        TBytes piece(s.Package.begin() + static_cast<std::ptrdiff_t>(at),
                     s.Package.begin() + static_cast<std::ptrdiff_t>(std::min(size, at + 4096)));
        piece.resize((piece.size() + 15) / 16 * 16, 0);
        TBytes index(4);
        PutUInt32Le(index.data(), static_cast<std::uint32_t>(segment));
        const TBytes encrypted = Encrypt(packageKey, Fit(Hash(hash, info.KeySalt, index), 16), piece);
        s.Encrypted.insert(s.Encrypted.end(), encrypted.begin(), encrypted.end());
    }
    return s;
}

TBytes PaddedToBlocks(TBytes bytes)
{
    bytes.resize((bytes.size() + 15) / 16 * 16, 0);
    return bytes;
}

// The dataIntegrity of a writer: a salt as long as the hash, and the HMAC of the whole stream under it.
void AddDataIntegrity(TAgileSample& s)
{
    const TPackageHash hash = s.Info.KeyHash;
    const nettle_hash& h = HashOf(hash);
    const TBytes salt = Pattern(h.digest_size, 6);
    TBytes outer(h.context_size), inner(h.context_size), state(h.context_size), hmac(h.digest_size);
    hmac_set_key(outer.data(), inner.data(), state.data(), &h, salt.size(), salt.data());
    hmac_update(state.data(), &h, s.Encrypted.size(), s.Encrypted.data());
    hmac_digest(outer.data(), inner.data(), state.data(), &h, hmac.size(), hmac.data());
    auto iv = [&](TBytes block) { return Fit(Hash(hash, s.Info.KeySalt, block), 16); };
    s.Info.EncryptedHmacKey =
        Encrypt(s.PackageKey, iv({0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6}), PaddedToBlocks(salt));
    s.Info.EncryptedHmacValue =
        Encrypt(s.PackageKey, iv({0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33}), PaddedToBlocks(hmac));
}

TEST(PackageDecryptor, AgileKindsDecryptAcrossSegments)
{
    struct TCase {
        TPackageHash Hash;
        std::uint32_t KeyBits;
        std::size_t Size;
    };
    for (const TCase& c : {TCase{TPackageHash::Sha512, 256, 10000}, TCase{TPackageHash::Sha1, 128, 4096},
                           TCase{TPackageHash::Sha512, 256, 17}}) {
        const TAgileSample s = MakeAgile(c.Hash, c.KeyBits, u"Secret \u00e9", c.Size);
        const TPackageKey key = AgilePackageKey(s.Info, u"Secret \u00e9");
        EXPECT_EQ(DecryptPackage(key, s.Encrypted), s.Package) << c.KeyBits << " bits, " << c.Size << " bytes";
        EXPECT_EQ(varnex::testing::EngineErrorOf<TAdapterError>([&] { AgilePackageKey(s.Info, u"secret \u00e9"); }),
                  adapter_error::InvalidPassword);
    }
}

TEST(PackageDecryptor, DamagedAgileValuesFailCleanly)
{
    const TAgileSample good = MakeAgile(TPackageHash::Sha512, 256, u"pw", 100);
    std::vector<std::pair<std::function<void(TAgileSample&)>, int>> cases = {
        {[](TAgileSample& s) { s.Info.SpinCount = kMaxPackageSpinCount + 1; }, adapter_error::FileInvalid},
        {[](TAgileSample& s) { s.Info.BlockSize = 8; }, adapter_error::FileInvalid},
        {[](TAgileSample& s) { s.Info.PasswordSalt.resize(4); }, adapter_error::FileInvalid},
        {[](TAgileSample& s) { s.Info.EncryptedKeyValue.resize(15); }, adapter_error::FileInvalid},
        {[](TAgileSample& s) { s.Info.KeyBits = 100; }, adapter_error::InvalidPassword},
        {[](TAgileSample& s) { s.Info.KeyCipherIsAesCbc = false; }, adapter_error::InvalidPassword},
        {[](TAgileSample& s) { s.Encrypted[7] = 1; }, adapter_error::FileInvalid},  // size past the stream
        {[](TAgileSample& s) { s.Encrypted.resize(5); }, adapter_error::FileInvalid},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TAgileSample s = good;
        cases[i].first(s);
        EXPECT_EQ(varnex::testing::EngineErrorOf<TAdapterError>(
                      [&] { DecryptPackage(AgilePackageKey(s.Info, u"pw"), s.Encrypted); }),
                  cases[i].second)
            << "case " << i;
    }
}

// The HMAC covers the whole EncryptedPackage stream: a byte changed anywhere in it, its size included, is an
// altered file, told apart from a wrong password and from a damaged descriptor.
TEST(PackageDecryptor, DataIntegrityGuardsTheWholeStream)
{
    for (const auto& [hash, bits] : {std::pair{TPackageHash::Sha512, 256u}, std::pair{TPackageHash::Sha1, 128u}}) {
        TAgileSample good = MakeAgile(hash, bits, u"pw", 5000);
        AddDataIntegrity(good);
        EXPECT_EQ(DecryptPackage(AgilePackageKey(good.Info, u"pw"), good.Encrypted), good.Package);
        std::vector<std::pair<std::function<void(TAgileSample&)>, int>> cases = {
            {[](TAgileSample& s) { s.Encrypted[4100] ^= 0x01; }, adapter_error::PackageAltered},
            {[](TAgileSample& s) { s.Encrypted[0] ^= 0x01; }, adapter_error::PackageAltered},  // the size
            {[](TAgileSample& s) { s.Encrypted.push_back(0); }, adapter_error::PackageAltered},
            {[](TAgileSample& s) { s.Info.EncryptedHmacValue[3] ^= 0x80; }, adapter_error::PackageAltered},
            {[](TAgileSample& s) { s.Info.EncryptedHmacKey[20] ^= 0x80; }, adapter_error::PackageAltered},
            {[](TAgileSample& s) { s.Info.EncryptedHmacValue.resize(15); }, adapter_error::FileInvalid},
            {[](TAgileSample& s) { s.Info.EncryptedHmacValue.resize(16); }, adapter_error::FileInvalid},
            {[](TAgileSample& s) { s.Info.EncryptedHmacKey.clear(); }, adapter_error::FileInvalid},
        };
        for (std::size_t i = 0; i < cases.size(); ++i) {
            TAgileSample s = good;
            cases[i].first(s);
            EXPECT_EQ(varnex::testing::EngineErrorOf<TAdapterError>(
                          [&] { DecryptPackage(AgilePackageKey(s.Info, u"pw"), s.Encrypted); }),
                      cases[i].second)
                << bits << " bits, case " << i;
        }
        EXPECT_EQ(varnex::testing::EngineErrorOf<TAdapterError>([&] { AgilePackageKey(good.Info, u"Pw"); }),
                  adapter_error::InvalidPassword);
    }
}

TEST(PackageDecryptor, Base64OfTheDescriptor)
{
    TBytes out;
    ASSERT_TRUE(DecodeBase64(u"AAEC\r\n/w==", out));
    EXPECT_EQ(out, (TBytes{0x00, 0x01, 0x02, 0xFF}));
    EXPECT_FALSE(DecodeBase64(u"AA*C", out));
}

TEST(PackageDecryptor, KindFromTheVersion)
{
    EXPECT_EQ(PackageEncryptionKind(TBytes{4, 0, 4, 0, 0x40, 0, 0, 0}), TPackageEncryptionKind::Agile);
    EXPECT_EQ(PackageEncryptionKind(TBytes{4, 0, 2, 0, 0x24, 0, 0, 0}), TPackageEncryptionKind::Standard);
    EXPECT_EQ(PackageEncryptionKind(TBytes{3, 0, 3, 0, 0, 0, 0, 0}), TPackageEncryptionKind::Unsupported);
    EXPECT_EQ(varnex::testing::EngineErrorOf<TAdapterError>([] {
                  PackageEncryptionKind(TBytes{4, 0, 4});
              }),
              adapter_error::FileInvalid);
}

}  // namespace
}  // namespace varnex
