#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

#include "base/errors.h"
#include "xlsx/zip/zippy_reader.h"
#include "xlsx/zip/zippy_writer.h"
#include "xlsx_test_support.h"

namespace varnex {
namespace {

using testing::Le16;
using testing::Le32;
using testing::ReadAll;

std::vector<std::uint8_t> WriteArchive(const std::vector<std::pair<std::u16string, std::string>>& entries,
                                       int method = -1)
{
    TMemoryStream out;
    TZippyWriter zip;
    zip.SetStream(&out, false);
    for (const auto& [name, data] : entries) zip.NewEntry(name, method).Write(data.data(), data.size());
    zip.Close();
    return out.Bytes();
}

// Builds a stored-entry archive by hand, as other tools may write it.
struct THandArchive {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> central;
    std::uint16_t count = 0;

    static void Put(std::vector<std::uint8_t>& b, std::uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Add(const std::string& rawName, const std::string& data, std::uint16_t flags = 0, std::uint16_t method = 0,
             std::uint16_t date = 0x21, std::uint16_t time = 0)
    {
        std::uint32_t offset = static_cast<std::uint32_t>(bytes.size());
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        auto common = [&](std::vector<std::uint8_t>& b) {
            Put(b, 20, 2), Put(b, flags, 2), Put(b, method, 2), Put(b, time, 2), Put(b, date, 2);
            Put(b, crc, 4), Put(b, static_cast<std::uint32_t>(data.size()), 4),
                Put(b, static_cast<std::uint32_t>(data.size()), 4);
            Put(b, static_cast<std::uint32_t>(rawName.size()), 2), Put(b, 0, 2);
        };
        Put(bytes, 0x04034B50, 4);
        common(bytes);
        bytes.insert(bytes.end(), rawName.begin(), rawName.end());
        bytes.insert(bytes.end(), data.begin(), data.end());
        Put(central, 0x02014B50, 4);
        Put(central, 20, 2);
        common(central);
        Put(central, 0, 2), Put(central, 0, 2), Put(central, 0, 2), Put(central, 0, 4), Put(central, offset, 4);
        central.insert(central.end(), rawName.begin(), rawName.end());
        ++count;
    }
    std::vector<std::uint8_t> Finish(const std::string& comment = {}, int declaredCommentLength = -1)
    {
        std::vector<std::uint8_t> b = bytes;
        std::uint32_t cdStart = static_cast<std::uint32_t>(b.size());
        b.insert(b.end(), central.begin(), central.end());
        Put(b, 0x06054B50, 4), Put(b, 0, 2), Put(b, 0, 2), Put(b, count, 2), Put(b, count, 2);
        Put(b, static_cast<std::uint32_t>(central.size()), 4), Put(b, cdStart, 4);
        Put(b,
            declaredCommentLength < 0 ? static_cast<std::uint32_t>(comment.size())
                                      : static_cast<std::uint32_t>(declaredCommentLength),
            2);
        b.insert(b.end(), comment.begin(), comment.end());
        return b;
    }
};

std::string Entry(TZippyReader& zip, const std::u16string& name) { return ReadAll(*zip.OpenEntry(name)); }

TEST(ZippyWriter, EmptyArchiveIsOnlyTheEndRecord)
{
    std::vector<std::uint8_t> expected = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteArchive({}), expected);
}

TEST(ZippyWriter, LocalAndCentralHeaderFields)
{
    const std::string data = "<Properties>hello hello hello hello</Properties>";
    auto b = WriteArchive({{u"docProps/app.xml", data}});
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));

    ASSERT_EQ(Le32(b, 0), 0x04034B50u);
    EXPECT_EQ(Le16(b, 4), 20);
    EXPECT_EQ(Le16(b, 6), 0x0800);
    EXPECT_EQ(Le16(b, 8), 8);
    EXPECT_EQ(Le16(b, 10), 0x0000);
    EXPECT_EQ(Le16(b, 12), 0x0021);
    EXPECT_EQ(Le32(b, 14), crc);
    const std::uint32_t compressed = Le32(b, 18);
    EXPECT_EQ(Le32(b, 22), data.size());
    EXPECT_EQ(Le16(b, 26), 16);
    EXPECT_EQ(Le16(b, 28), 0);
    EXPECT_EQ(std::string(b.begin() + 30, b.begin() + 46), "docProps/app.xml");

    const std::size_t cd = 46 + compressed;
    ASSERT_EQ(Le32(b, cd), 0x02014B50u);
    EXPECT_EQ(Le16(b, cd + 4), 20);
    EXPECT_TRUE(std::equal(b.begin() + 4, b.begin() + 30, b.begin() + cd + 6)) << "central copy of local fields";
    for (std::size_t at : {32, 34, 36}) EXPECT_EQ(Le16(b, cd + at), 0);
    EXPECT_EQ(Le32(b, cd + 38), 0u);
    EXPECT_EQ(Le32(b, cd + 42), 0u);

    const std::size_t end = cd + 46 + 16;
    ASSERT_EQ(b.size(), end + 22);
    EXPECT_EQ(Le32(b, end), 0x06054B50u);
    EXPECT_EQ(Le16(b, end + 8), 1);
    EXPECT_EQ(Le16(b, end + 10), 1);
    EXPECT_EQ(Le32(b, end + 12), 46u + 16u);
    EXPECT_EQ(Le32(b, end + 16), cd);
    EXPECT_EQ(Le16(b, end + 20), 0);
}

TEST(ZippyWriter, AutomaticMethodByExtension)
{
    const std::pair<std::u16string, int> cases[] = {{u"xl/media/image1.PNG", 0},
                                                    {u"a.jpg", 0},
                                                    {u"a.JPEG", 0},
                                                    {u"embedded.zip", 0},
                                                    {u"b.Xlsx", 0},
                                                    {u"b.xlsm", 0},
                                                    {u"b.xlsb", 0},
                                                    {u"b.xltx", 0},
                                                    {u"b.xltm", 0},
                                                    {u"c.7z", 0},
                                                    {u"c.rar", 0},
                                                    {u"folder/", 0},
                                                    {u"xl/workbook.xml", 8},
                                                    {u"noext", 8},
                                                    {u"zip", 8},
                                                    {u"a.png.xml", 8}};
    for (const auto& [name, method] : cases)
        EXPECT_EQ(TZippyWriter::AutomaticMethod(name), method) << std::string(name.begin(), name.end());

    auto b = WriteArchive({{u"pic.PNG", "not really a picture"}});
    EXPECT_EQ(Le16(b, 8), 0);
    EXPECT_EQ(Le32(b, 18), Le32(b, 22));
    EXPECT_EQ(Le32(b, 18), 20u);
}

TEST(ZippyWriter, EmptyDeflatedEntryIsAFinishedStream)
{
    auto b = WriteArchive({{u"empty.xml", ""}});
    EXPECT_EQ(Le16(b, 8), 8);
    EXPECT_EQ(Le32(b, 14), 0u);
    EXPECT_EQ(Le32(b, 22), 0u);
    ASSERT_EQ(Le32(b, 18), 2u);
    EXPECT_EQ(b[39], 0x03);
    EXPECT_EQ(b[40], 0x00);
}

TEST(ZippyWriter, RejectsBadMethodLongNamesAndWriteStreamMisuse)
{
    TMemoryStream out;
    TZippyWriter zip;
    zip.SetStream(&out, false);
    EXPECT_ENGINE_ERROR(zip.NewEntry(u"a", 12), adapter_error::CompressionNotSupported);
    EXPECT_ENGINE_ERROR(zip.NewEntry(std::u16string(65536, u'a'), 8), adapter_error::FileNameTooLong);
    EXPECT_NO_THROW(zip.NewEntry(std::u16string(65535, u'a'), 8));
    // Two-byte UTF-8 characters count twice against the limit.
    EXPECT_ENGINE_ERROR(zip.NewEntry(std::u16string(32768, u'\u00E9'), 8), adapter_error::FileNameTooLong);

    TStream& deflated = zip.NewEntry(u"d.xml", 8);
    deflated.Write("abc", 3);
    char c;
    EXPECT_ENGINE_ERROR(deflated.Read(&c, 1), adapter_error::CantReadCompressStream);
    EXPECT_ENGINE_ERROR(deflated.Seek(0), adapter_error::CantSeekCompressStream);
    EXPECT_NO_THROW(deflated.Seek(3));
    TStream& stored = zip.NewEntry(u"s.bin", 0);
    stored.Write("abc", 3);
    EXPECT_ENGINE_ERROR(stored.Read(&c, 1), adapter_error::CantReadCompressStream);
    EXPECT_ENGINE_ERROR(stored.Seek(1), adapter_error::CantSeekCompressStream);
}

TEST(ZippyWriter, EntryCountBeyondTheFieldIsARangeError)
{
    TMemoryStream out;
    TZippyWriter zip;
    zip.SetStream(&out, false);
    for (int i = 0; i < 65535; ++i) zip.NewEntry(u"e" + std::u16string(1, char16_t(u'a' + i % 26)), 0);
    EXPECT_ENGINE_ERROR(zip.NewEntry(u"one too many", 0), adapter_error::ZipFieldOutOfRange);
    zip.Close();
    const auto& b = out.Bytes();
    EXPECT_EQ(Le16(b, b.size() - 12), 65535);
}

TEST(ZippyWriter, FullDiskFailsWithTheWriteErrorAtAnyPoint)
{
    std::string big(300000, 'x');
    std::mt19937 rng(7);
    for (char& ch : big) ch = static_cast<char>('a' + rng() % 26);
    auto write = [&](TStream& sink) {
        TZippyWriter zip;
        zip.SetStream(&sink, false);
        zip.NewEntry(u"a.xml", -1).Write(big.data(), big.size());
        zip.NewEntry(u"b.bin", 0).Write("stored", 6);
        zip.Close();
    };
    TMemoryStream complete;
    write(complete);
    const std::size_t full = complete.Bytes().size();
    for (std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{40}, full / 2, full - 30, full - 1}) {
        testing::TFailingStream sink(limit);
        EXPECT_ENGINE_ERROR(write(sink), adapter_error::FileWriteFailed) << "limit " << limit;
    }
    testing::TFailingStream roomy(full);
    EXPECT_NO_THROW(write(roomy));
}

TEST(ZippyRoundTrip, EveryEntryInflatesToWhatWasWrittenWithZlibCrc)
{
    std::mt19937 rng(42);
    std::string noise(200000, '\0');
    for (char& ch : noise) ch = static_cast<char>(rng());
    std::string text;
    while (text.size() < 500000) text += "<row r=\"" + std::to_string(rng() % 1000) + "\"><c><v>1</v></c></row>";
    std::vector<std::pair<std::u16string, std::string>> entries = {
        {u"xl/workbook.xml", text},
        {u"noise.bin", noise},
        {u"empty.xml", ""},
        {u"media/pic.png", noise.substr(0, 1000)},
        {u"d\u00E9j\u00E0/\u65E5\u672C.xml", "unicode name"}};
    auto bytes = WriteArchive(entries);

    TMemoryStream in(bytes);
    TZippyReader zip;
    zip.Open(&in, false);
    ASSERT_EQ(zip.Entries().Count(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TZipFileInfo& info = zip.Entries()[i];
        const auto& [name, data] = entries[i];
        EXPECT_EQ(info.FileName, name);
        EXPECT_EQ(info.Crc32, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                               static_cast<uInt>(data.size()))));
        EXPECT_EQ(info.UncompressedSize, data.size());
        EXPECT_EQ((TZipDateTime{1980, 1, 1, 0, 0, 0}), info.ModifiedAt);
        auto entry = zip.OpenEntry(name);
        EXPECT_EQ(entry->Size(), static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(ReadAll(*entry), data);
    }
}

TEST(ZippyReader, InterleavedEntryStreamsAndSeeks)
{
    std::string a(150000, 'a'), b(150000, 'b');
    for (std::size_t i = 0; i < a.size(); i += 97)
        a[i] = static_cast<char>('0' + i % 10), b[i] = static_cast<char>('A' + i % 26);
    TMemoryStream in(WriteArchive({{u"a.xml", a}, {u"b.bin", b}}, -1));
    TZippyReader zip;
    zip.Open(&in, false);
    auto sa = zip.OpenEntry(u"a.xml");
    auto sb = zip.OpenEntry(u"b.bin");
    std::string ra, rb;
    char buf[7000];
    for (;;) {
        std::size_t na = sa->Read(buf, sizeof buf);
        ra.append(buf, na);
        std::size_t nb = sb->Read(buf, 3001);
        rb.append(buf, nb);
        if (na == 0 && nb == 0) break;
    }
    EXPECT_EQ(ra, a);
    EXPECT_EQ(rb, b);

    sa->Seek(100000);
    ASSERT_EQ(sa->Read(buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), a.substr(100000, 10));
    sa->Seek(5);
    ASSERT_EQ(sa->Read(buf, 10), 10u);
    EXPECT_EQ(std::string(buf, 10), a.substr(5, 10));
    EXPECT_ENGINE_ERROR(sa->Seek(150001), adapter_error::ReadAfterEnd);
}

TEST(ZippyReader, ForeignArchivesNamesCommentsAndDates)
{
    THandArchive hand;
    hand.Add("XL\\Worksheets\\Sheet1.xml", "backslash");
    hand.Add("caf\x82.txt", "cp437", 0);
    hand.Add("na\xC3\xAFve.txt", "utf8", 0x0800, 0, static_cast<std::uint16_t>((45 << 9) | (13 << 5) | 0),
             static_cast<std::uint16_t>((25 << 11) | (61 << 5) | 31));
    const std::string comment(1000, 'c');
    TMemoryStream in(hand.Finish(comment));
    TZippyReader zip;
    zip.Open(&in, false);
    EXPECT_TRUE(zip.Contains(u"xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(zip.Contains(u"xl\\worksheets\\sheet1.xml"));
    EXPECT_EQ(Entry(zip, u"XL\\WORKSHEETS\\SHEET1.XML"), "backslash");
    EXPECT_EQ(Entry(zip, u"caf\u00E9.txt"), "cp437");
    EXPECT_EQ(Entry(zip, u"NA\u00CFVE.TXT"), "utf8");
    EXPECT_EQ(zip.Entries()[2].ModifiedAt, (TZipDateTime{2025, 12, 1, 23, 59, 59}));
    EXPECT_ENGINE_ERROR(zip.OpenEntry(u"missing.xml"), adapter_error::KeyNotFound);
}

TEST(ZippyReader, DosDateConversions)
{
    struct Case {
        std::uint16_t date, time;
        TZipDateTime expected;
    };
    const Case cases[] = {
        {0x0021, 0x0000, {1980, 1, 1, 0, 0, 0}},
        {0x0000, 0x0000, {1980, 1, 1, 0, 0, 0}},  // month 0, day 0
        {static_cast<std::uint16_t>((39 << 9) | (3 << 5) | 7),
         static_cast<std::uint16_t>((14 << 11) | (5 << 5) | 4),
         {2019, 3, 7, 14, 5, 8}},
        {static_cast<std::uint16_t>((1 << 9) | (15 << 5) | 31),
         static_cast<std::uint16_t>((31 << 11) | (63 << 5) | 30),
         {1981, 12, 31, 23, 59, 59}},
        {0xFFFF, 29, {2107, 12, 31, 0, 0, 58}},
    };
    for (const auto& c : cases) EXPECT_EQ(FromDos(c.date, c.time), c.expected) << c.date << " " << c.time;
    EXPECT_EQ(DosDate({2019, 3, 7, 14, 5, 9}), (39 << 9) | (3 << 5) | 7);
    EXPECT_EQ(DosTime({2019, 3, 7, 14, 5, 9}), (14 << 11) | (5 << 5) | 4);
    EXPECT_EQ(DosDate({1979, 12, 31, 23, 0, 0}), 0);
    EXPECT_EQ(DosTime({2108, 1, 1, 1, 0, 0}), 0);
}

TEST(ZippyReader, BrokenArchivesGiveTheirErrors)
{
    THandArchive good;
    good.Add("a.txt", "hello");
    const auto ok = good.Finish();

    auto corrupt = [&](auto edit) {
        auto b = ok;
        edit(b);
        return b;
    };
    THandArchive unknownMethod;
    unknownMethod.Add("a.txt", "hello", 0, 12);
    THandArchive badDeflate;
    badDeflate.Add("a.xml", "\xFF\xFF\xFF\xFF garbage", 0, 8);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int openError;
        int entryError;
    };
    const Case cases[] = {
        {"empty", {}, adapter_error::InvalidZipFile, 0},
        {"21 bytes", std::vector<std::uint8_t>(21, 0), adapter_error::InvalidZipFile, 0},
        {"text file", std::vector<std::uint8_t>(5000, 'x'), adapter_error::InvalidZipFile, 0},
        {"comment length disagrees", good.Finish("abc", 2), adapter_error::InvalidZipFile, 0},
        {"directory offset past end", corrupt([](auto& b) { b[b.size() - 6] = 0xFF; }), adapter_error::InvalidZipFile,
         0},
        {"bad central signature", corrupt([](auto& b) { b[40] ^= 0xFF; }), adapter_error::InvalidZipFile, 0},
        {"entry count too high", corrupt([](auto& b) { b[b.size() - 12] = 2; }), adapter_error::InvalidZipFile, 0},
        {"bad local signature", corrupt([](auto& b) { b[0] = 'X'; }), -1, adapter_error::InvalidLocalHeader},
        {"unknown method", unknownMethod.Finish(), -1, adapter_error::CompressionNotSupported},
        {"corrupt deflate", badDeflate.Finish(), -1, adapter_error::DecompressionError},
    };
    for (const auto& c : cases) {
        TMemoryStream in(c.bytes);
        TZippyReader zip;
        int opened = testing::EngineErrorOf([&] { zip.Open(&in, false); });
        EXPECT_EQ(opened, c.openError) << c.what;
        if (opened == -1) {
            const std::u16string name = zip.Entries()[0].FileName;
            EXPECT_EQ(testing::EngineErrorOf([&] { ReadAll(*zip.OpenEntry(name)); }), c.entryError) << c.what;
        }
    }
}

TEST(ZippyReader, MutatedArchivesFailWithEngineErrorsOnly)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 7) + "</v></c>";
    const auto original =
        WriteArchive({{u"xl/a.xml", text}, {u"b.bin", "stored bytes"}, {u"c.xml", text.substr(0, 500)}});
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        auto bytes = original;
        for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
            bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
        if (round % 5 == 0) bytes.resize(rng() % bytes.size());
        TMemoryStream in(bytes);
        TZippyReader zip;
        int error = testing::EngineErrorOf([&] {
            zip.Open(&in, false);
            for (std::size_t i = 0; i < zip.Entries().Count(); ++i) ReadAll(*zip.OpenEntry(zip.Entries()[i].FileName));
        });
        EXPECT_NE(error, -2) << "round " << round << ": an exception other than an engine error";
    }
}

TEST(ZippyReader, StoredStreamStopsAtItsEnd)
{
    THandArchive hand;
    hand.Add("a.txt", "hello");
    hand.Add("b.txt", "world");
    TMemoryStream in(hand.Finish());
    TZippyReader zip;
    zip.Open(&in, false);
    auto a = zip.OpenEntry(u"a.txt");
    char buf[64];
    EXPECT_EQ(a->Read(buf, sizeof buf), 5u);
    EXPECT_EQ(a->Read(buf, sizeof buf), 0u);
    a->Seek(5);
    EXPECT_ENGINE_ERROR(a->Seek(6), adapter_error::ReadAfterEnd);
    a->Seek(1);
    EXPECT_EQ(ReadAll(*a), "ello");
}

}  // namespace
}  // namespace varnex
