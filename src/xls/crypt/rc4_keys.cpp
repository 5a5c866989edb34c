#include "xls/crypt/rc4_keys.h"

#include <algorithm>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include "base/little_endian.h"

namespace varnex {

namespace {

// Password characters as UTF-16LE bytes, the form both schemes hash.
std::vector<std::uint8_t> PasswordBytes(std::u16string_view password)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(password.size() * 2);
    for (char16_t c : password) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

}  // namespace

std::array<std::uint8_t, 5> Rc4Md5BaseKey(std::u16string_view password, std::span<const std::uint8_t, 16> salt)
{
    const std::vector<std::uint8_t> bytes = PasswordBytes(password);
    std::uint8_t passwordHash[MD5_DIGEST_SIZE];
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), bytes.data());
    md5_digest(&ctx, MD5_DIGEST_SIZE, passwordHash);

    md5_init(&ctx);
    for (int i = 0; i < 16; ++i) {
        md5_update(&ctx, 5, passwordHash);
        md5_update(&ctx, salt.size(), salt.data());
    }
    std::uint8_t hash[MD5_DIGEST_SIZE];
    md5_digest(&ctx, MD5_DIGEST_SIZE, hash);
    std::array<std::uint8_t, 5> result{};
    std::copy_n(hash, 5, result.begin());
    return result;
}

std::array<std::uint8_t, 16> Rc4Md5BlockKey(std::span<const std::uint8_t, 5> baseKey, std::uint32_t block)
{
    std::uint8_t input[9];
    std::copy(baseKey.begin(), baseKey.end(), input);
    PutUInt32Le(input + 5, block);
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, sizeof input, input);
    std::array<std::uint8_t, 16> key{};
    md5_digest(&ctx, MD5_DIGEST_SIZE, key.data());
    return key;
}

std::array<std::uint8_t, 20> Rc4CryptoApiBaseHash(std::u16string_view password, std::span<const std::uint8_t> salt)
{
    const std::vector<std::uint8_t> bytes = PasswordBytes(password);
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, salt.size(), salt.data());
    sha1_update(&ctx, bytes.size(), bytes.data());
    std::array<std::uint8_t, 20> hash{};
    sha1_digest(&ctx, SHA1_DIGEST_SIZE, hash.data());
    return hash;
}

std::vector<std::uint8_t> Rc4CryptoApiBlockKey(std::span<const std::uint8_t, 20> baseHash, std::uint32_t block,
                                               std::uint32_t keyBits)
{
    std::uint8_t blockBytes[4];
    PutUInt32Le(blockBytes, block);
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, baseHash.size(), baseHash.data());
    sha1_update(&ctx, sizeof blockBytes, blockBytes);
    std::uint8_t hash[SHA1_DIGEST_SIZE];
    sha1_digest(&ctx, SHA1_DIGEST_SIZE, hash);
    const std::size_t keyBytes = std::min<std::size_t>(keyBits / 8, SHA1_DIGEST_SIZE);
    std::vector<std::uint8_t> key(hash, hash + keyBytes);
    if (keyBits == 40) key.resize(16, 0);
    return key;
}

}  // namespace varnex
