// FILEPASS decryption: the XOR obfuscation's password functions, the RC4 key streams across 1024-byte
// blocks, the records kept in clear, and the errors for wrong passwords and damaged FILEPASS data.
// Files encrypted by real producers are checked by tools/crypt_sample_check.cpp.
#include "base/errors.h"
#include "support/engine_error.h"
#include "xls/crypt/biff8_decryptor.h"
#include "xls/crypt/rc4_keys.h"
#include "xls/crypt/xor_obfuscation.h"

#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <vector>

namespace varnex {
namespace {

using TBytes = std::vector<std::uint8_t>;

using varnex::testing::EngineErrorOf;

void PutU16(TBytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(TBytes& b, std::uint32_t v)
{
    PutU16(b, static_cast<std::uint16_t>(v));
    PutU16(b, static_cast<std::uint16_t>(v >> 16));
}

TBytes Pattern(std::size_t size, std::uint8_t seed)
{
    TBytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + seed + (i >> 8));
    return b;
}

// Key stream of the CryptoAPI scheme for stream bytes [0, size), made block by block on its own.
TBytes CryptoApiKeyStream(std::u16string_view password, const TBytes& salt, std::uint32_t keyBits, std::size_t size)
{
    const auto base = Rc4CryptoApiBaseHash(password, salt);
    TBytes stream;
    for (std::uint32_t block = 0; stream.size() < size; ++block) {
        const auto key = Rc4CryptoApiBlockKey(base, block, keyBits);
        arcfour_ctx ctx;
        arcfour_set_key(&ctx, key.size(), key.data());
        TBytes part(1024, 0);
        arcfour_crypt(&ctx, part.size(), part.data(), part.data());
        stream.insert(stream.end(), part.begin(), part.end());
    }
    stream.resize(size);
    return stream;
}

// FILEPASS data of the CryptoAPI scheme for the given password, salt and key size.
TBytes CryptoApiFilePass(std::u16string_view password, const TBytes& salt, std::uint32_t keyBits,
                         std::uint32_t storedKeyBits)
{
    TBytes verifier = Pattern(16, 9);
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> hash{};
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, verifier.size(), verifier.data());
    sha1_digest(&sha, hash.size(), hash.data());
    const auto base = Rc4CryptoApiBaseHash(password, salt);
    const auto key = Rc4CryptoApiBlockKey(base, 0, keyBits);
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    arcfour_crypt(&ctx, verifier.size(), verifier.data(), verifier.data());
    arcfour_crypt(&ctx, hash.size(), hash.data(), hash.data());

    TBytes header;
    PutU32(header, 0x04);  // flags: CryptoAPI
    PutU32(header, 0);
    PutU32(header, 0x6801);
    PutU32(header, 0x8004);
    PutU32(header, storedKeyBits);
    PutU32(header, 1);
    PutU32(header, 0);
    PutU32(header, 0);
    for (char16_t c : std::u16string_view(u"Provider")) PutU16(header, c);
    PutU16(header, 0);

    TBytes fp;
    PutU16(fp, 1);
    PutU16(fp, 4);
    PutU16(fp, 2);
    PutU32(fp, 0x04);
    PutU32(fp, static_cast<std::uint32_t>(header.size()));
    fp.insert(fp.end(), header.begin(), header.end());
    PutU32(fp, static_cast<std::uint32_t>(salt.size()));
    fp.insert(fp.end(), salt.begin(), salt.end());
    fp.insert(fp.end(), verifier.begin(), verifier.end());
    PutU32(fp, SHA1_DIGEST_SIZE);
    fp.insert(fp.end(), hash.begin(), hash.end());
    return fp;
}

// FILEPASS data of the MD5 RC4 scheme.
TBytes Rc4Md5FilePass(std::u16string_view password, const TBytes& salt)
{
    TBytes verifier = Pattern(16, 3);
    std::array<std::uint8_t, MD5_DIGEST_SIZE> hash{};
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, verifier.size(), verifier.data());
    md5_digest(&md5, hash.size(), hash.data());
    std::array<std::uint8_t, 16> saltArray{};
    std::copy(salt.begin(), salt.end(), saltArray.begin());
    const auto key = Rc4Md5BlockKey(Rc4Md5BaseKey(password, saltArray), 0);
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    arcfour_crypt(&ctx, verifier.size(), verifier.data(), verifier.data());
    arcfour_crypt(&ctx, hash.size(), hash.data(), hash.data());
    TBytes fp;
    PutU16(fp, 1);
    PutU16(fp, 1);
    PutU16(fp, 1);
    fp.insert(fp.end(), salt.begin(), salt.end());
    fp.insert(fp.end(), verifier.begin(), verifier.end());
    fp.insert(fp.end(), hash.begin(), hash.end());
    return fp;
}

TEST(XorObfuscation, PasswordFunctions)
{
    // Published example of the 16-bit password verifier.
    EXPECT_EQ(XorPasswordVerifier("abcdefghij"), 0xFEF1);
    // Key and verifier as a real producer stored them in FILEPASS for "abc12".
    EXPECT_EQ(XorObfuscationKey("abc12"), 0xF4B5);
    EXPECT_EQ(XorPasswordVerifier("abc12"), 0xC94C);
    // Characters keep their low byte, or their high byte when the low one is zero; 15 at most.
    EXPECT_EQ(XorPasswordBytes(u"ab\u0100\u00e9"), std::string("ab\x01\xe9"));
    EXPECT_EQ(XorPasswordBytes(u"0123456789abcdefgh"), "0123456789abcde");
    // The array holds the password, then the pad, each byte mixed with the key: an odd and an even
    // length fill all 16 positions.
    for (std::string password : {"abc12", "pass1234", "x", "0123456789abcde"}) {
        const auto array = XorObfuscationArray(password);
        const std::uint16_t key = XorObfuscationKey(password);
        const std::uint8_t first = static_cast<std::uint8_t>(password[0] ^ (key & 0xFF));
        EXPECT_EQ(array[0], static_cast<std::uint8_t>((first >> 1) | (first << 7))) << password;
    }
}

TEST(Biff8Decryptor, CryptoApiKeyStreamAcrossBlocksWhateverTheRecordSplit)
{
    const TBytes salt = Pattern(16, 77);
    for (std::uint32_t keyBits : {40u, 56u, 128u}) {
        const TBytes filepass = CryptoApiFilePass(u"s\u00e9cret", salt, keyBits, keyBits == 40 ? 0 : keyBits);
        const TBytes plain = Pattern(5000, 1);
        const TBytes keyStream = CryptoApiKeyStream(u"s\u00e9cret", salt, keyBits, plain.size());
        TBytes encrypted = plain;
        for (std::size_t i = 0; i < encrypted.size(); ++i) encrypted[i] ^= keyStream[i];

        // Records of 1000 and 2100 bytes and a short one, with their 4-byte headers, starting at 100.
        auto decryptor = TBiff8Decryptor::Create(filepass, u"s\u00e9cret");
        std::size_t pos = 100;
        for (std::size_t length : {1000u, 2100u, 7u, 1500u}) {
            pos += 4;
            TBytes data(encrypted.begin() + pos, encrypted.begin() + pos + length);
            decryptor->DecryptRecord(0x0204, pos, data);
            EXPECT_EQ(data, TBytes(plain.begin() + pos, plain.begin() + pos + length)) << keyBits << " " << pos;
            pos += length;
        }
        // Going back to an earlier position keys that block again.
        TBytes again(encrypted.begin() + 10, encrypted.begin() + 30);
        decryptor->DecryptRecord(0x0204, 10, again);
        EXPECT_EQ(again, TBytes(plain.begin() + 10, plain.begin() + 30));
    }
}

TEST(Biff8Decryptor, RecordsKeptInClear)
{
    const TBytes salt = Pattern(16, 5);
    auto decryptor = TBiff8Decryptor::Create(CryptoApiFilePass(u"pw", salt, 128, 128), u"pw");
    for (std::uint16_t id : {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138}) {
        TBytes data = Pattern(20, 2);
        decryptor->DecryptRecord(id, 2000, data);
        EXPECT_EQ(data, Pattern(20, 2)) << id;
    }
    // BOUNDSHEET: its substream position stays, the rest is decrypted at its own stream position.
    const TBytes keyStream = CryptoApiKeyStream(u"pw", salt, 128, 3000);
    TBytes data = Pattern(20, 2);
    decryptor->DecryptRecord(0x0085, 2030, data);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t expected =
            i < 4 ? Pattern(20, 2)[i] : static_cast<std::uint8_t>(Pattern(20, 2)[i] ^ keyStream[2030 + i]);
        EXPECT_EQ(data[i], expected) << i;
    }
}

TEST(Biff8Decryptor, PasswordsAndSchemes)
{
    const TBytes salt = Pattern(16, 11);
    // The right password opens; a wrong one or none gives 52.
    EXPECT_NE(TBiff8Decryptor::Create(Rc4Md5FilePass(u"Secret", salt), u"Secret"), nullptr);
    EXPECT_EQ(EngineErrorOf([&] { TBiff8Decryptor::Create(Rc4Md5FilePass(u"Secret", salt), u"secret"); }),
              adapter_error::InvalidPassword);
    EXPECT_EQ(EngineErrorOf([&] { TBiff8Decryptor::Create(Rc4Md5FilePass(u"Secret", salt), u""); }),
              adapter_error::InvalidPassword);
    EXPECT_EQ(EngineErrorOf([&] { TBiff8Decryptor::Create(CryptoApiFilePass(u"a", salt, 128, 128), u"b"); }),
              adapter_error::InvalidPassword);
    // No password: the format's default one.
    EXPECT_NE(TBiff8Decryptor::Create(Rc4Md5FilePass(kBiff8DefaultWriteProtectionPassword, salt), u""), nullptr);
    EXPECT_NE(TBiff8Decryptor::Create(CryptoApiFilePass(kBiff8DefaultWriteProtectionPassword, salt, 40, 0), u""),
              nullptr);

    // XOR obfuscation: the verifier decides.
    const std::string xorPassword = "abc12";
    TBytes xorPass;
    PutU16(xorPass, 0);
    PutU16(xorPass, XorObfuscationKey(xorPassword));
    PutU16(xorPass, XorPasswordVerifier(xorPassword));
    EXPECT_NE(TBiff8Decryptor::Create(xorPass, u"abc12"), nullptr);
    EXPECT_EQ(EngineErrorOf([&] { TBiff8Decryptor::Create(xorPass, u"abc13"); }), adapter_error::InvalidPassword);

    // A scheme that is not one of the three, or another cipher under CryptoAPI, cannot be decrypted.
    TBytes unknown{1, 0, 5, 0, 5, 0};
    EXPECT_EQ(EngineErrorOf([&] { TBiff8Decryptor::Create(unknown, u"x"); }), adapter_error::InvalidPassword);
    TBytes aes = CryptoApiFilePass(u"a", salt, 128, 128);
    aes[14 + 8] = 0x0E;  // AlgID 0x660E
    aes[14 + 9] = 0x66;
    EXPECT_EQ(EngineErrorOf([&] { TBiff8Decryptor::Create(aes, u"a"); }), adapter_error::InvalidPassword);
}

TEST(Biff8Decryptor, DamagedFilePassData)
{
    const TBytes salt = Pattern(16, 11);
    const TBytes good[] = {Rc4Md5FilePass(u"p", salt), CryptoApiFilePass(u"p", salt, 128, 128),
                           TBytes{0, 0, 1, 2, 3, 4}};
    for (const TBytes& filepass : good) {
        // Every truncation fails with a clear error, never a read past the data.
        for (std::size_t size = 0; size < filepass.size(); ++size) {
            const TBytes cut(filepass.begin(), filepass.begin() + size);
            const int error = EngineErrorOf([&] { TBiff8Decryptor::Create(cut, u"p"); });
            EXPECT_TRUE(error == 4 || error == 52) << size << " gave " << error;
        }
    }
    // A header size or salt size beyond the record.
    TBytes huge = CryptoApiFilePass(u"p", salt, 128, 128);
    huge[10] = 0xFF;
    huge[13] = 0x7F;
    EXPECT_EQ(EngineErrorOf([&] { TBiff8Decryptor::Create(huge, u"p"); }), adapter_error::FileInvalid);
}

}  // namespace
}  // namespace varnex
