// Decrypts the password-protected workbooks written by real producers (crypt_poi_writer.java,
// crypt_libreoffice_writer.py) with a small record walker over the Workbook stream, and compares sheet
// names, shared strings and numbers with the values the producers were given.
// Usage: crypt_sample_check DIR
#include "base/errors.h"
#include "base/utf.h"
#include "facade/xls_file.h"
#include "io/file_stream.h"
#include "support/engine_error.h"
#include "xls/crypt/biff8_decryptor.h"
#include "xls/ole2/ole2_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace varnex;

namespace {

int failures = 0;

void Fail(const std::string& what)
{
    std::printf("FAIL %s\n", what.c_str());
    ++failures;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

struct TRecord {
    std::uint16_t Id;
    std::uint64_t Offset;  // of the header
    std::vector<std::uint8_t> Data;
};

struct TWalk {
    std::vector<TRecord> Records;
    std::vector<std::uint8_t> FilePass;
};

// Reads every record of the Workbook stream, decrypting from the record after FILEPASS on.
TWalk Walk(const std::string& path, std::u16string_view password)
{
    TFileStream file(path, TFileStream::TMode::Read);
    TOle2File ole(file, false);
    ole.SelectStream(u"Workbook", false);
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(ole.StreamSize()));
    ole.ReadBytes(stream.data(), stream.size());

    TWalk walk;
    std::unique_ptr<TBiff8Decryptor> decryptor;
    std::size_t pos = 0;
    while (pos + 4 <= stream.size()) {
        const std::uint16_t id = static_cast<std::uint16_t>(stream[pos] | (stream[pos + 1] << 8));
        const std::uint16_t length = static_cast<std::uint16_t>(stream[pos + 2] | (stream[pos + 3] << 8));
        if (id == 0 && length == 0) break;
        if (pos + 4 + length > stream.size()) throw std::runtime_error("record past the end of the stream");
        TRecord record{id, pos, std::vector<std::uint8_t>(stream.begin() + pos + 4, stream.begin() + pos + 4 + length)};
        if (decryptor) decryptor->DecryptRecord(id, pos + 4, record.Data);
        if (id == 0x002F) {
            walk.FilePass = record.Data;
            decryptor = TBiff8Decryptor::Create(record.Data, password);
        }
        walk.Records.push_back(std::move(record));
        pos += 4 + length;
    }
    return walk;
}

// Bytes of a record and its CONTINUE records, read across the record boundaries.
class TChain {
public:
    explicit TChain(std::vector<const std::vector<std::uint8_t>*> parts) : FParts(std::move(parts)) {}
    bool AtPartEnd() const { return FPos == FParts[FPart]->size(); }
    std::uint8_t Byte()
    {
        while (AtPartEnd()) NextPart();
        return (*FParts[FPart])[FPos++];
    }
    std::uint16_t UInt16()
    {
        const std::uint8_t lo = Byte();
        return static_cast<std::uint16_t>(lo | (Byte() << 8));
    }
    std::uint32_t UInt32()
    {
        const std::uint16_t lo = UInt16();
        return lo | (static_cast<std::uint32_t>(UInt16()) << 16);
    }
    void Skip(std::size_t count)
    {
        while (count-- > 0) Byte();
    }
    std::u16string Chars(std::size_t count, bool wide)
    {
        std::u16string text;
        while (text.size() < count) {
            if (AtPartEnd()) {
                NextPart();
                wide = (Byte() & 1) != 0;
            }
            text.push_back(wide ? UInt16() : Byte());
        }
        return text;
    }
    bool Done() const { return FPart + 1 == FParts.size() && AtPartEnd(); }

private:
    void NextPart()
    {
        if (++FPart >= FParts.size()) throw std::runtime_error("string past the end of SST");
        FPos = 0;
    }
    std::vector<const std::vector<std::uint8_t>*> FParts;
    std::size_t FPart = 0;
    std::size_t FPos = 0;
};

std::u16string UnicodeString(TChain& in, bool shortCount)
{
    const std::size_t count = shortCount ? in.Byte() : in.UInt16();
    const std::uint8_t options = in.Byte();
    const std::uint16_t runs = (options & 0x08) ? in.UInt16() : 0;
    const std::uint32_t extension = (options & 0x04) ? in.UInt32() : 0;
    std::u16string text = in.Chars(count, (options & 1) != 0);
    in.Skip(runs * 4u + extension);
    return text;
}

double RkValue(std::uint32_t rk)
{
    double value;
    if (rk & 2) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

struct TContent {
    std::vector<std::u16string> SheetNames;
    std::map<std::pair<int, int>, std::u16string> Texts;  // (sheet, row * 256 + col)
    std::map<std::pair<int, int>, double> Numbers;
};

TContent Interpret(const TWalk& walk, const std::string& name)
{
    TContent content;
    std::vector<std::u16string> sst;
    std::map<std::uint64_t, std::uint16_t> idAtOffset;
    for (const TRecord& r : walk.Records) idAtOffset[r.Offset] = r.Id;
    int substream = -1;
    for (std::size_t i = 0; i < walk.Records.size(); ++i) {
        const TRecord& r = walk.Records[i];
        if (r.Id == 0x0809) ++substream;
        if (r.Id == 0x0085) {
            // The substream position stays in clear: it must name a BOF record.
            const auto it = idAtOffset.find(U32(r.Data, 0));
            if (it == idAtOffset.end() || it->second != 0x0809)
                Fail(name + ": BOUNDSHEET position does not name a BOF");
            std::vector<const std::vector<std::uint8_t>*> parts{&r.Data};
            TChain in(parts);
            in.Skip(6);
            content.SheetNames.push_back(UnicodeString(in, true));
        } else if (r.Id == 0x00FC) {
            std::vector<const std::vector<std::uint8_t>*> parts{&r.Data};
            for (std::size_t j = i + 1; j < walk.Records.size() && walk.Records[j].Id == 0x003C; ++j)
                parts.push_back(&walk.Records[j].Data);
            TChain in(parts);
            in.Skip(4);
            const std::uint32_t unique = in.UInt32();
            for (std::uint32_t k = 0; k < unique; ++k) sst.push_back(UnicodeString(in, false));
        } else if (r.Id == 0x00FD) {
            const std::uint32_t index = U32(r.Data, 6);
            if (index >= sst.size()) Fail(name + ": LABELSST index out of range");
            else content.Texts[{substream, U16(r.Data, 0) * 256 + U16(r.Data, 2)}] = sst[index];
        } else if (r.Id == 0x0203) {
            double value;
            std::memcpy(&value, r.Data.data() + 6, sizeof value);
            content.Numbers[{substream, U16(r.Data, 0) * 256 + U16(r.Data, 2)}] = value;
        } else if (r.Id == 0x027E) {
            content.Numbers[{substream, U16(r.Data, 0) * 256 + U16(r.Data, 2)}] = RkValue(U32(r.Data, 6));
        } else if (r.Id == 0x00BD) {
            const int row = U16(r.Data, 0);
            const int firstCol = U16(r.Data, 2);
            const std::size_t count = (r.Data.size() - 6) / 6;
            for (std::size_t k = 0; k < count; ++k)
                content.Numbers[{substream, row * 256 + firstCol + static_cast<int>(k)}] =
                    RkValue(U32(r.Data, 4 + 6 * k + 2));
        }
    }
    return content;
}

void CheckContent(const TContent& c, const std::string& name)
{
    if (c.SheetNames != std::vector<std::u16string>{u"Donn\u00e9es", u"Second sheet"}) Fail(name + ": sheet names");
    for (int row = 0; row < 300; ++row) {
        const std::u16string expected = FromUtf8("Text " + std::to_string(row) + " \u00fc");
        const auto text = c.Texts.find({1, row * 256});
        if (text == c.Texts.end() || text->second != expected) {
            Fail(name + ": text of row " + std::to_string(row + 1));
            return;
        }
        const auto number = c.Numbers.find({1, row * 256 + 1});
        if (number == c.Numbers.end() || number->second != row * 1.5) {
            Fail(name + ": number of row " + std::to_string(row + 1));
            return;
        }
    }
    const auto hello = c.Texts.find({2, 0});
    if (hello == c.Texts.end() || hello->second != u"Hello \u20ac") Fail(name + ": second sheet A1");
}

// The producer's XOR writer garbles the records it writes field by field (from the first FONT on; its own
// reader rejects them), so only the records before that are compared with the unencrypted workbook.
void CheckXorPrefix(const TWalk& encrypted, const TWalk& plain, const std::string& name)
{
    std::size_t compared = 0;
    for (std::size_t i = 0, j = 0; i < encrypted.Records.size() && j < plain.Records.size(); ++i, ++j) {
        if (encrypted.Records[i].Id == 0x002F) ++i;
        if (plain.Records[j].Id == 0x0031) break;
        if (encrypted.Records[i].Id != plain.Records[j].Id || encrypted.Records[i].Data != plain.Records[j].Data) {
            Fail(name + ": record " + std::to_string(j) + " differs from the unencrypted workbook");
            return;
        }
        ++compared;
    }
    if (compared < 15) Fail(name + ": only " + std::to_string(compared) + " records compared");
}

using varnex::testing::EngineErrorOf;

std::string Scheme(const std::vector<std::uint8_t>& filepass)
{
    if (filepass.empty()) return "none";
    if (U16(filepass, 0) == 0) return "XOR obfuscation";
    const int major = U16(filepass, 2);
    const int minor = U16(filepass, 4);
    if (major == 1 && minor == 1) return "RC4";
    std::string scheme = "RC4 CryptoAPI " + std::to_string(major) + "." + std::to_string(minor);
    if (filepass.size() >= 34) {
        const std::uint32_t bits = U32(filepass, 14 + 16);
        scheme += ", " + std::to_string(bits == 0 ? 40 : bits) + "-bit key";
    }
    return scheme;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct TSample {
        const char* File;
        const char* Password;  // UTF-8; empty means none given
        const char* Scheme;    // what the producer is expected to write
    };
    const TSample samples[] = {
        {"poi_plain.xls", "", "none"},
        {"poi_xor.xls", "abc12", "XOR obfuscation"},
        {"poi_xor_even.xls", "pass1234", "XOR obfuscation"},
        {"poi_rc4.xls", "Secret", "RC4"},
        {"poi_cryptoapi.xls", "P\u00e4sswort \u20ac long enough", "RC4 CryptoAPI"},
        {"poi_default_password.xls", "", "RC4 CryptoAPI"},
        {"lo_password.xls", "Lib Secret \u00e9", "RC4"},
        {"lo_default_password.xls", "", "RC4"},
    };
    for (const TSample& s : samples) {
        const std::string path = dir + "/" + s.File;
        try {
            const TWalk walk = Walk(path, FromUtf8(s.Password));
            const std::string scheme = Scheme(walk.FilePass);
            std::printf("%s: %s\n", s.File, scheme.c_str());
            if (scheme.rfind(s.Scheme, 0) != 0) Fail(std::string(s.File) + ": scheme " + scheme);
            if (scheme == "XOR obfuscation") CheckXorPrefix(walk, Walk(dir + "/poi_plain.xls", u""), s.File);
            else CheckContent(Interpret(walk, s.File), s.File);
            if (!walk.FilePass.empty()) {
                const int wrong = EngineErrorOf([&] { Walk(path, u"wrong password"); });
                if (wrong != adapter_error::InvalidPassword)
                    Fail(std::string(s.File) + ": a wrong password gave " + std::to_string(wrong));
                if (*s.Password != 0) {
                    const int none = EngineErrorOf([&] { Walk(path, u""); });
                    if (none != adapter_error::InvalidPassword)
                        Fail(std::string(s.File) + ": no password gave " + std::to_string(none));
                }
            }
        } catch (const std::exception& e) {
            Fail(std::string(s.File) + ": " + e.what());
        }
    }
    // Through Open: workbooks protected only against writing open with the default password, the others
    // with the password the caller gives.
    const std::pair<const char*, const char*> opened[] = {{"poi_default_password.xls", ""},
                                                          {"lo_default_password.xls", ""},
                                                          {"lo_password.xls", "Lib Secret \u00e9"},
                                                          {"poi_rc4.xls", "Secret"},
                                                          {"poi_cryptoapi.xls", "P\u00e4sswort \u20ac long enough"}};
    for (const auto& [name, password] : opened) {
        try {
            TXlsFile file;
            file.SetOpenPassword(FromUtf8(password));
            file.Open(FromUtf8(dir + "/" + name));
            if (file.SheetCount() != 2 || file.SheetName() != u"Donn\u00e9es")
                Fail(std::string(name) + ": Open sheets");
            for (int row = 1; row <= 300; ++row) {
                const std::u16string text = FromUtf8("Text " + std::to_string(row - 1) + " \u00fc");
                if (file.GetCellValue(row, 1).String.Text != text ||
                    file.GetCellValue(row, 2).Number != (row - 1) * 1.5) {
                    Fail(std::string(name) + ": Open row " + std::to_string(row));
                    break;
                }
            }
            file.SetActiveSheet(2);
            if (file.GetCellValue(1, 1).String.Text != u"Hello \u20ac") Fail(std::string(name) + ": Open second sheet");
        } catch (const std::exception& e) {
            Fail(std::string(name) + ": Open: " + e.what());
        }
    }
    for (const char* name : {"lo_password.xls", "poi_cryptoapi.xls"}) {
        for (const char16_t* password : {u"", u"wrong password"}) {
            TXlsFile file;
            file.SetOpenPassword(password);
            const int error = EngineErrorOf([&] { file.Open(FromUtf8(dir + "/" + name)); });
            if (error != adapter_error::InvalidPassword)
                Fail(std::string(name) + ": Open with a missing or wrong password gave " + std::to_string(error));
        }
    }
    if (failures == 0) std::printf("every encrypted sample decrypted as expected\n");
    return failures == 0 ? 0 : 1;
}
