#include "facade/encrypted_package.h"

#include "base/errors.h"
#include "facade/format_io.h"
#include "xls/crypt/biff8_decryptor.h"
#include "xls/crypt/package_decryptor.h"
#include "xls/ole2/ole2_file.h"
#include "xlsx/xml/xml_byte_source.h"
#include "xlsx/xml/xml_reader.h"

#include <charconv>

namespace varnex {

namespace {

// An EncryptionInfo stream holds a small descriptor; anything larger is not one.
constexpr std::uint64_t kMaxEncryptionInfo = 1 << 20;
constexpr std::u16string_view kPasswordKeyEncryptor = u"http://schemas.microsoft.com/office/2006/keyEncryptor/password";

std::vector<std::uint8_t> ReadStream(TOle2File& ole, const std::u16string& name, std::uint64_t limit)
{
    if (!ole.SelectStream(name, true)) throw TAdapterError(adapter_error::FileInvalid);
    if (ole.StreamSize() > limit) throw TAdapterError(adapter_error::FileInvalid);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(ole.StreamSize()));
    ole.ReadBytes(bytes.data(), bytes.size());
    return bytes;
}

std::uint32_t UnsignedAttribute(const TXmlReader& xml, std::u16string_view name)
{
    const std::u16string* text = xml.GetAttribute(name);
    if (text == nullptr) throw TAdapterError(adapter_error::FileInvalid);
    std::string narrow(text->begin(), text->end());
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (ec != std::errc() || end != narrow.data() + narrow.size()) throw TAdapterError(adapter_error::FileInvalid);
    return value;
}

std::vector<std::uint8_t> Base64Attribute(const TXmlReader& xml, std::u16string_view name)
{
    const std::u16string* text = xml.GetAttribute(name);
    std::vector<std::uint8_t> bytes;
    if (text == nullptr || !DecodeBase64(*text, bytes)) throw TAdapterError(adapter_error::FileInvalid);
    return bytes;
}

TPackageHash HashAttribute(const TXmlReader& xml)
{
    const std::u16string* text = xml.GetAttribute(u"hashAlgorithm");
    if (text == nullptr) throw TAdapterError(adapter_error::FileInvalid);
    if (*text == u"SHA1" || *text == u"SHA-1") return TPackageHash::Sha1;
    if (*text == u"SHA256") return TPackageHash::Sha256;
    if (*text == u"SHA384") return TPackageHash::Sha384;
    if (*text == u"SHA512") return TPackageHash::Sha512;
    throw TAdapterError(adapter_error::InvalidPassword);  // a hash this reader cannot compute
}

bool IsAesCbc(const TXmlReader& xml)
{
    const std::u16string* cipher = xml.GetAttribute(u"cipherAlgorithm");
    const std::u16string* chaining = xml.GetAttribute(u"cipherChaining");
    return cipher && chaining && *cipher == u"AES" && *chaining == u"ChainingModeCBC";
}

void ReadKeyData(const TXmlReader& xml, TAgileEncryption& info)
{
    info.KeySalt = Base64Attribute(xml, u"saltValue");
    info.KeyHash = HashAttribute(xml);
    info.KeyBits = UnsignedAttribute(xml, u"keyBits");
    info.BlockSize = UnsignedAttribute(xml, u"blockSize");
    info.KeyCipherIsAesCbc = IsAesCbc(xml);
}

void ReadPasswordKey(const TXmlReader& xml, TAgileEncryption& info)
{
    info.PasswordSalt = Base64Attribute(xml, u"saltValue");
    info.PasswordHash = HashAttribute(xml);
    info.PasswordKeyBits = UnsignedAttribute(xml, u"keyBits");
    info.PasswordBlockSize = UnsignedAttribute(xml, u"blockSize");
    info.PasswordCipherIsAesCbc = IsAesCbc(xml);
    info.SpinCount = UnsignedAttribute(xml, u"spinCount");
    info.EncryptedVerifierHashInput = Base64Attribute(xml, u"encryptedVerifierHashInput");
    info.EncryptedVerifierHashValue = Base64Attribute(xml, u"encryptedVerifierHashValue");
    info.EncryptedKeyValue = Base64Attribute(xml, u"encryptedKeyValue");
}

// The keyData element, the dataIntegrity element and the password's encryptedKey of an agile descriptor.
TAgileEncryption ReadAgileDescriptor(std::string_view descriptor)
{
    TMemoryByteSource source(descriptor);
    TXmlReader xml(source);
    TAgileEncryption info;
    bool keyData = false, passwordKey = false;
    if (!xml.NextChild(0) || xml.LocalName() != u"encryption") throw TAdapterError(adapter_error::FileInvalid);
    const int root = xml.Depth();
    while (xml.NextChild(root)) {
        if (xml.LocalName() == u"keyData") {
            ReadKeyData(xml, info);
            keyData = true;
        } else if (xml.LocalName() == u"dataIntegrity") {
            info.EncryptedHmacKey = Base64Attribute(xml, u"encryptedHmacKey");
            info.EncryptedHmacValue = Base64Attribute(xml, u"encryptedHmacValue");
        } else if (xml.LocalName() == u"keyEncryptors") {
            const int list = xml.Depth();
            while (xml.NextChild(list)) {
                const std::u16string* uri = xml.GetAttribute(u"uri");
                if (xml.LocalName() != u"keyEncryptor" || uri == nullptr || *uri != kPasswordKeyEncryptor) continue;
                const int encryptor = xml.Depth();
                while (xml.NextChild(encryptor))
                    if (!passwordKey && xml.LocalName() == u"encryptedKey") {
                        ReadPasswordKey(xml, info);
                        passwordKey = true;
                    }
            }
        }
    }
    // Without a password key encryptor (a certificate only), no password opens the file.
    if (!keyData) throw TAdapterError(adapter_error::FileInvalid);
    if (!passwordKey) throw TAdapterError(adapter_error::InvalidPassword);
    return info;
}

TPackageKey KeyFor(std::span<const std::uint8_t> encryptionInfo, std::u16string_view password,
                   std::uint32_t maxSpinCount)
{
    switch (PackageEncryptionKind(encryptionInfo)) {
    case TPackageEncryptionKind::Standard: return StandardPackageKey(encryptionInfo, password);
    case TPackageEncryptionKind::Agile: {
        const TAgileEncryption info = ReadAgileDescriptor(AgileDescriptor(encryptionInfo));
        if (info.SpinCount > maxSpinCount) throw TAdapterError(adapter_error::FileInvalid);
        return AgilePackageKey(info, password);
    }
    case TPackageEncryptionKind::Unsupported: break;
    }
    throw TAdapterError(adapter_error::InvalidPassword);
}

}  // namespace

std::vector<std::uint8_t> DecryptedPackage(TStream& stream, std::u16string_view password, std::uint32_t maxSpinCount)
{
    TOle2File ole(stream, false);
    // The decrypted package is as large as the stream that holds it, which the file's size bounds.
    const std::vector<std::uint8_t> info = ReadStream(ole, u"EncryptionInfo", kMaxEncryptionInfo);
    const std::u16string_view tried = password.empty() ? kBiff8DefaultWriteProtectionPassword : password;
    const TPackageKey key = KeyFor(info, tried, maxSpinCount);
    const std::vector<std::uint8_t> encrypted =
        ReadStream(ole, u"EncryptedPackage", static_cast<std::uint64_t>(stream.Size()));
    return DecryptPackage(key, encrypted);
}

void ReadEncryptedPackage(TXlsFile& file, TStream& stream, const std::u16string& fileName)
{
    TMemoryStream package(DecryptedPackage(stream, file.OpenPassword()));
    if (!ReadPackage(file, package, true, fileName)) throw TAdapterError(adapter_error::FileInvalid);
}

}  // namespace varnex
