#include "xls/crypt/biff8_decryptor.h"

#include "base/byte_cursor.h"
#include "base/errors.h"
#include "xls/biff8/biff8_record_ids.h"
#include "xls/crypt/rc4_keys.h"
#include "xls/crypt/xor_obfuscation.h"

#include <array>
#include <cstring>
#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/memops.h>
#include <nettle/sha1.h>
#include <string>
#include <vector>

namespace varnex {

namespace {

namespace rid = biff8::rid;

constexpr std::size_t kRc4BlockSize = 1024;
constexpr std::uint32_t kAlgRc4 = 0x6801;
constexpr std::uint32_t kAlgSha1 = 0x8004;

// Bounded little-endian reads over the FILEPASS data; a short read is a damaged file.
class TFilePassCursor {
public:
    explicit TFilePassCursor(std::span<const std::uint8_t> data) : FIn(data) {}
    std::span<const std::uint8_t> Take(std::size_t count)
    {
        const auto part = FIn.Bytes(count);
        if (FIn.Failed()) throw TAdapterError(adapter_error::FileInvalid);
        return part;
    }
    std::uint16_t UInt16() { return GetUInt16Le(Take(2).data()); }
    std::uint32_t UInt32() { return GetUInt32Le(Take(4).data()); }

private:
    TByteCursor FIn;
};

class TXorDecryptor final : public TBiff8Decryptor {
public:
    explicit TXorDecryptor(const std::array<std::uint8_t, 16>& xorArray) : FArray(xorArray) {}

protected:
    void DecryptBytes(std::uint64_t recordDataOffset, std::size_t recordSize, std::uint64_t offset,
                      std::span<std::uint8_t> bytes) override
    {
        // The array position of a byte follows its stream position, shifted by the size of its record.
        std::uint64_t index = offset + recordSize;
        (void)recordDataOffset;
        for (std::uint8_t& byte : bytes) {
            const auto value = static_cast<std::uint8_t>(byte ^ FArray[index & 15]);
            byte = static_cast<std::uint8_t>((value >> 5) | (value << 3));
            ++index;
        }
    }

private:
    std::array<std::uint8_t, 16> FArray;
};

// RC4 over the whole stream, keyed anew for every 1024-byte block; record headers use up key stream too.
class TRc4Decryptor : public TBiff8Decryptor {
protected:
    virtual void SetBlockKey(arcfour_ctx& ctx, std::uint32_t block) const = 0;

    void DecryptBytes(std::uint64_t, std::size_t, std::uint64_t offset, std::span<std::uint8_t> bytes) override
    {
        while (!bytes.empty()) {
            Position(offset);
            const std::size_t inBlock = kRc4BlockSize - static_cast<std::size_t>(offset % kRc4BlockSize);
            const std::size_t count = std::min(inBlock, bytes.size());
            arcfour_crypt(&FCtx, count, bytes.data(), bytes.data());
            FPosition += count;
            offset += count;
            bytes = bytes.subspan(count);
        }
    }

    // Brings the key stream to stream position `offset`.
    void Position(std::uint64_t offset)
    {
        const std::uint64_t block = offset / kRc4BlockSize;
        if (!FKeyed || block != FBlock || offset < FPosition) {
            SetBlockKey(FCtx, static_cast<std::uint32_t>(block));
            FKeyed = true;
            FBlock = block;
            FPosition = block * kRc4BlockSize;
        }
        std::uint8_t scratch[256];
        while (FPosition < offset) {
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof scratch, offset - FPosition));
            arcfour_crypt(&FCtx, count, scratch, scratch);
            FPosition += count;
        }
    }

private:
    arcfour_ctx FCtx{};
    std::uint64_t FBlock = 0;
    std::uint64_t FPosition = 0;
    bool FKeyed = false;
};

class TRc4Md5Decryptor final : public TRc4Decryptor {
public:
    explicit TRc4Md5Decryptor(const std::array<std::uint8_t, 5>& baseKey) : FBaseKey(baseKey) {}

protected:
    void SetBlockKey(arcfour_ctx& ctx, std::uint32_t block) const override
    {
        const auto key = Rc4Md5BlockKey(FBaseKey, block);
        arcfour_set_key(&ctx, key.size(), key.data());
    }

private:
    std::array<std::uint8_t, 5> FBaseKey;
};

class TRc4CryptoApiDecryptor final : public TRc4Decryptor {
public:
    TRc4CryptoApiDecryptor(const std::array<std::uint8_t, 20>& baseHash, std::uint32_t keyBits)
        : FBaseHash(baseHash), FKeyBits(keyBits)
    {}

protected:
    void SetBlockKey(arcfour_ctx& ctx, std::uint32_t block) const override
    {
        const auto key = Rc4CryptoApiBlockKey(FBaseHash, block, FKeyBits);
        arcfour_set_key(&ctx, key.size(), key.data());
    }

private:
    std::array<std::uint8_t, 20> FBaseHash;
    std::uint32_t FKeyBits;
};

std::unique_ptr<TBiff8Decryptor> CreateXor(TFilePassCursor& in, std::u16string_view password)
{
    in.UInt16();  // the stored key is derived from the password again below
    const std::uint16_t verifier = in.UInt16();
    const std::string bytes = XorPasswordBytes(password);
    if (bytes.empty() || XorPasswordVerifier(bytes) != verifier) throw TAdapterError(adapter_error::InvalidPassword);
    return std::make_unique<TXorDecryptor>(XorObfuscationArray(bytes));
}

std::unique_ptr<TBiff8Decryptor> CreateRc4Md5(TFilePassCursor& in, std::u16string_view password)
{
    std::array<std::uint8_t, 16> salt{};
    std::array<std::uint8_t, 16> verifier{};
    std::array<std::uint8_t, 16> verifierHash{};
    auto copy = [&in](auto& target) {
        auto part = in.Take(target.size());
        std::copy(part.begin(), part.end(), target.begin());
    };
    copy(salt);
    copy(verifier);
    copy(verifierHash);

    const auto baseKey = Rc4Md5BaseKey(password, salt);
    const auto key = Rc4Md5BlockKey(baseKey, 0);
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    arcfour_crypt(&ctx, verifier.size(), verifier.data(), verifier.data());
    arcfour_crypt(&ctx, verifierHash.size(), verifierHash.data(), verifierHash.data());
    std::uint8_t expected[MD5_DIGEST_SIZE];
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, verifier.size(), verifier.data());
    md5_digest(&md5, MD5_DIGEST_SIZE, expected);
    if (!memeql_sec(expected, verifierHash.data(), MD5_DIGEST_SIZE))
        throw TAdapterError(adapter_error::InvalidPassword);
    return std::make_unique<TRc4Md5Decryptor>(baseKey);
}

std::unique_ptr<TBiff8Decryptor> CreateRc4CryptoApi(TFilePassCursor& in, std::u16string_view password)
{
    in.UInt32();  // flags, repeated in the header
    const std::uint32_t headerSize = in.UInt32();
    TFilePassCursor header(in.Take(headerSize));
    header.UInt32();  // flags
    header.UInt32();  // size of extra data
    const std::uint32_t algorithm = header.UInt32();
    const std::uint32_t hashAlgorithm = header.UInt32();
    std::uint32_t keyBits = header.UInt32();
    if (algorithm != kAlgRc4 && algorithm != 0) throw TAdapterError(adapter_error::InvalidPassword);
    if (hashAlgorithm != kAlgSha1 && hashAlgorithm != 0) throw TAdapterError(adapter_error::InvalidPassword);
    if (keyBits == 0) keyBits = 40;
    if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0) throw TAdapterError(adapter_error::InvalidPassword);

    const std::uint32_t saltSize = in.UInt32();
    const auto salt = in.Take(saltSize);
    std::array<std::uint8_t, 16> verifier{};
    auto part = in.Take(verifier.size());
    std::copy(part.begin(), part.end(), verifier.begin());
    const std::uint32_t hashSize = in.UInt32();
    if (hashSize != SHA1_DIGEST_SIZE) throw TAdapterError(adapter_error::FileInvalid);
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> verifierHash{};
    part = in.Take(verifierHash.size());
    std::copy(part.begin(), part.end(), verifierHash.begin());

    const auto baseHash = Rc4CryptoApiBaseHash(password, salt);
    const auto key = Rc4CryptoApiBlockKey(baseHash, 0, keyBits);
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    arcfour_crypt(&ctx, verifier.size(), verifier.data(), verifier.data());
    arcfour_crypt(&ctx, verifierHash.size(), verifierHash.data(), verifierHash.data());
    std::uint8_t expected[SHA1_DIGEST_SIZE];
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, verifier.size(), verifier.data());
    sha1_digest(&sha, SHA1_DIGEST_SIZE, expected);
    if (!memeql_sec(expected, verifierHash.data(), SHA1_DIGEST_SIZE))
        throw TAdapterError(adapter_error::InvalidPassword);
    return std::make_unique<TRc4CryptoApiDecryptor>(baseHash, keyBits);
}

}  // namespace

std::unique_ptr<TBiff8Decryptor> TBiff8Decryptor::Create(std::span<const std::uint8_t> filepass,
                                                         std::u16string_view password)
{
    if (password.empty()) password = kBiff8DefaultWriteProtectionPassword;
    TFilePassCursor in(filepass);
    const std::uint16_t type = in.UInt16();
    if (type == 0) return CreateXor(in, password);
    if (type != 1) throw TAdapterError(adapter_error::InvalidPassword);
    const std::uint16_t major = in.UInt16();
    const std::uint16_t minor = in.UInt16();
    if (major == 1 && minor == 1) return CreateRc4Md5(in, password);
    if (major >= 2 && major <= 4 && minor == 2) return CreateRc4CryptoApi(in, password);
    throw TAdapterError(adapter_error::InvalidPassword);
}

bool TBiff8Decryptor::IsRecordInClear(std::uint16_t recordId)
{
    switch (recordId) {
    case rid::BOF:
    case rid::FILEPASS:
    case rid::USREXCL:
    case rid::FILELOCK:
    case rid::INTERFACEHDR:
    case rid::RRDINFO:
    case rid::RRDHEAD: return true;
    default: return false;
    }
}

void TBiff8Decryptor::DecryptRecord(std::uint16_t recordId, std::uint64_t dataOffset, std::span<std::uint8_t> data)
{
    if (IsRecordInClear(recordId)) return;
    std::size_t clearBytes = 0;
    if (recordId == rid::BOUNDSHEET) clearBytes = std::min<std::size_t>(4, data.size());
    DecryptBytes(dataOffset, data.size(), dataOffset + clearBytes, data.subspan(clearBytes));
}

}  // namespace varnex
