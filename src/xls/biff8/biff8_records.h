#pragma once
// BIFF8 record identifiers, a little-endian record data builder and the byte-counting sink that
// the size pass runs every record writer through.
#include <cstdint>
#include <string_view>
#include <vector>

#include "workbook/kept_records.h"
#include "xls/ole2/data_stream.h"

namespace varnex::biff8 {

namespace rid {
inline constexpr std::uint16_t BOF = 0x0809, EOF_ = 0x000A, INTERFACEHDR = 0x00E1, MMS = 0x00C1, INTERFACEEND = 0x00E2,
                               WRITEACCESS = 0x005C, CODEPAGE = 0x0042, DSF = 0x0161, EXCEL9FILE = 0x01C0,
                               TABID = 0x013D, FNGROUPCOUNT = 0x009C, WINDOWPROTECT = 0x0019, PROTECT = 0x0012,
                               PASSWORD = 0x0013, PROT4REV = 0x01AF, PROT4REVPASS = 0x01BC, WINDOW1 = 0x003D,
                               BACKUP = 0x0040, HIDEOBJ = 0x008D, DATEMODE = 0x0022, PRECISION = 0x000E,
                               REFRESHALL = 0x01B7, BOOKBOOL = 0x00DA, FONT = 0x0031, FORMAT = 0x041E, XF = 0x00E0,
                               XFCRC = 0x087C, XFEXT = 0x087D, STYLE = 0x0293, PALETTE = 0x0092, USESELFS = 0x0160,
                               BOUNDSHEET = 0x0085, COUNTRY = 0x008C, SUPBOOK = 0x01AE, EXTERNSHEET = 0x0017,
                               NAME = 0x0018, SST = 0x00FC, CONTINUE = 0x003C, EXTSST = 0x00FF, TEMPLATE = 0x0060;
inline constexpr std::uint16_t CALCMODE = 0x000D, CALCCOUNT = 0x000C, REFMODE = 0x000F, ITERATION = 0x0011,
                               DELTA = 0x0010, SAVERECALC = 0x005F, PRINTHEADERS = 0x002A, PRINTGRIDLINES = 0x002B,
                               GRIDSET = 0x0082, GUTS = 0x0080, DEFAULTROWHEIGHT = 0x0225, WSBOOL = 0x0081,
                               HEADER = 0x0014, FOOTER = 0x0015, HCENTER = 0x0083, VCENTER = 0x0084,
                               LEFTMARGIN = 0x0026, RIGHTMARGIN = 0x0027, TOPMARGIN = 0x0028, BOTTOMMARGIN = 0x0029,
                               SETUP = 0x00A1, DEFCOLWIDTH = 0x0055, COLINFO = 0x007D, STANDARDWIDTH = 0x0099,
                               DIMENSIONS = 0x0200, ROW = 0x0208, LABELSST = 0x00FD, RK = 0x027E, NUMBER = 0x0203,
                               BLANK = 0x0201, MULBLANK = 0x00BE, MULRK = 0x00BD, BOOLERR = 0x0205, WINDOW2 = 0x023E,
                               PANE = 0x0041, SELECTION = 0x001D, MERGEDCELLS = 0x00E5, FORMULA = 0x0006,
                               STRING = 0x0207, LABEL = 0x0204;
// Records the writer makes only in some workbooks, and records the reader drops or never keeps.
inline constexpr std::uint16_t STYLEEXT = 0x0892, EXTERNNAME = 0x0023, FILEPASS = 0x002F, MSODRAWINGGROUP = 0x00EB,
                               RSTRING = 0x00D6, ARRAY = 0x0221, TABLE = 0x0236, SHRFMLA = 0x04BC, MSODRAWING = 0x00EC,
                               OBJ = 0x005D, TXO = 0x01B6, NOTE = 0x001C, XCT = 0x0059, CRN = 0x005A, DBCELL = 0x00D7,
                               PHONETICPR = 0x00EF, INDEX = 0x020B;
// A FORMULA under the id of an older version, with the BIFF8 layout: some writers still use it.
inline constexpr std::uint16_t FORMULA_BIFF4 = 0x0406;
}  // namespace rid

// Name of a record identifier for diagnostics ("LABELSST"); "?" when unknown.
std::string_view RecordName(std::uint16_t id);

// Largest data length of one record.
inline constexpr std::size_t kMaxRecordData = 8224;

// Data of one record, built before its header is written.
class TRecordData {
public:
    void Clear() { FBytes.clear(); }
    TRecordData& U8(std::uint8_t v)
    {
        FBytes.push_back(v);
        return *this;
    }
    TRecordData& U16(std::uint16_t v);
    TRecordData& U32(std::uint32_t v);
    TRecordData& F64(double v);
    TRecordData& Bytes(const std::uint8_t* data, std::size_t count);
    TRecordData& Zeros(std::size_t count)
    {
        FBytes.insert(FBytes.end(), count, 0);
        return *this;
    }
    // Characters after the option byte: 8-bit when every one is at most 0xFF.
    TRecordData& Chars(std::u16string_view text, bool wide);
    // Unicode string with a 1- or 2-byte character count, then option byte and characters.
    TRecordData& String8(std::u16string_view text);
    TRecordData& String16(std::u16string_view text);
    std::size_t Size() const { return FBytes.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::uint8_t& operator[](std::size_t i) { return FBytes[i]; }

private:
    std::vector<std::uint8_t> FBytes;
};

bool NeedsWideChars(std::u16string_view text);

// Header and data of one record.
void WriteRecord(IDataStream& out, std::uint16_t id, const TRecordData& data);
void WriteEmptyRecord(IDataStream& out, std::uint16_t id);
// Records kept from a file that was read, written back as they were framed.
void WriteKeptRecords(IDataStream& out, const TKeptBiffRecords& records);
void WriteUInt16Record(IDataStream& out, std::uint16_t id, std::uint16_t value);

// Counts the bytes that writing would produce, for the BOF positions of the sheets.
class TCountingStream : public IDataStream {
public:
    void WriteRecordHeader(std::uint16_t, std::uint16_t) override { FCount += 4; }
    void WriteUInt16(std::uint16_t) override { FCount += 2; }
    void WriteUInt32(std::uint32_t) override { FCount += 4; }
    void WriteBytes(const std::uint8_t*, std::size_t count) override { FCount += count; }
    std::uint64_t StreamPosition() const override { return FCount; }

private:
    std::uint64_t FCount = 0;
};

}  // namespace varnex::biff8
