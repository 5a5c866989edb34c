// Prints every formula cell of an .xls workbook as the formula reader sees it, one per line:
//   <sheet>\t<A1 cell>\t<formula text or empty>\t<cached result>
// A small record walker of its own (globals: BOUNDSHEET, SUPBOOK, EXTERNSHEET, EXTERNNAME, NAME; sheets:
// the formula records) so that the formula reader can be checked on files of other producers.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "io/file_stream.h"
#include "xls/formula/biff8_formula_reader.h"
#include "xls/ole2/ole2_file.h"

using namespace varnex;

namespace {

using TBytes = std::vector<uint8_t>;

uint16_t U16(const TBytes& d, size_t at) { return at + 2 <= d.size() ? uint16_t(d[at] | (d[at + 1] << 8)) : 0; }

// Characters of an XLUnicodeString body: option byte at `at`, then `cch` characters.
std::u16string Chars(const TBytes& d, size_t at, size_t cch)
{
    std::u16string s;
    if (at >= d.size()) return s;
    const bool wide = d[at] & 1;
    for (size_t i = 0, p = at + 1; i < cch && p + (wide ? 1 : 0) < d.size(); ++i, p += wide ? 2 : 1)
        s += wide ? char16_t(d[p] | (d[p + 1] << 8)) : char16_t(d[p]);
    return s;
}

struct TRecord {
    uint16_t Id;
    TBytes Data;
};

struct TSupBook {
    bool Self = false;
    std::vector<std::u16string> ExternNames;
};

class TWorkbookNames : public TBiff8FormulaNames {
public:
    std::vector<std::u16string> Sheets;
    std::vector<TSupBook> SupBooks;
    struct TXti {
        uint16_t SupBook;
        int16_t First, Last;
    };
    std::vector<TXti> Xti;
    std::vector<std::u16string> Names;

    std::u16string ExternSheetText(uint16_t ixti) const override
    {
        if (ixti >= Xti.size() || Xti[ixti].SupBook >= SupBooks.size() || !SupBooks[Xti[ixti].SupBook].Self) return {};
        const auto& x = Xti[ixti];
        if (x.First < 0 || x.Last < 0 || size_t(x.First) >= Sheets.size() || size_t(x.Last) >= Sheets.size()) return {};
        return biff8::SheetRangeText(Sheets[x.First], Sheets[x.Last]);
    }
    std::u16string DefinedNameText(uint32_t index) const override
    {
        return index >= 1 && index <= Names.size() ? Names[index - 1] : u"";
    }
    std::u16string ExternNameText(uint16_t ixti, uint32_t index) const override
    {
        if (ixti >= Xti.size() || Xti[ixti].SupBook >= SupBooks.size()) return {};
        const auto& names = SupBooks[Xti[ixti].SupBook].ExternNames;
        return index >= 1 && index <= names.size() ? names[index - 1] : u"";
    }
};

std::u16string BuiltInName(uint8_t code)
{
    static const char16_t* names[] = {u"Consolidate_Area", u"Auto_Open",      u"Auto_Close",    u"Extract",
                                      u"Database",         u"Criteria",       u"Print_Area",    u"Print_Titles",
                                      u"Recorder",         u"Data_Form",      u"Auto_Activate", u"Auto_Deactivate",
                                      u"Sheet_Title",      u"_FilterDatabase"};
    return code < std::size(names) ? std::u16string(u"_xlnm.") + names[code] : u"";
}

std::string ResultText(const TFormulaResult& r)
{
    char buf[64];
    switch (r.Kind) {
    case TFormulaResultKind::Number: std::snprintf(buf, sizeof buf, "n:%.17g", r.Number); return buf;
    case TFormulaResultKind::String: return "s:" + ToUtf8(r.String);
    case TFormulaResultKind::Boolean: return r.Boolean ? "b:1" : "b:0";
    case TFormulaResultKind::Error: return "e:" + ToUtf8(biff8::BiffErrorText(uint8_t(r.Error)));
    case TFormulaResultKind::Empty: return "empty";
    }
    return "";
}

std::string Escaped(std::string s)
{
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.xls\n", argv[0]);
        return 2;
    }
    try {
        TFileStream file(argv[1], TFileStream::TMode::Read);
        TOle2File ole(file, false);
        if (!ole.SelectStream(u"Workbook", true)) ole.SelectStream(u"Book", false);
        TBytes stream(ole.StreamSize());
        ole.ReadBytes(stream.data(), stream.size());

        std::vector<TRecord> records;
        for (size_t pos = 0; pos + 4 <= stream.size();) {
            const uint16_t id = U16(stream, pos), len = U16(stream, pos + 2);
            if (pos + 4 + len > stream.size()) break;
            TBytes data(stream.begin() + pos + 4, stream.begin() + pos + 4 + len);
            pos += 4 + len;
            if (id == 0x003C && !records.empty())
                records.back().Data.insert(records.back().Data.end(), data.begin(), data.end());
            else records.push_back({id, std::move(data)});
        }

        TWorkbookNames names;
        size_t i = 0;
        for (; i < records.size() && records[i].Id != 0x000A; ++i) {
            const TBytes& d = records[i].Data;
            switch (records[i].Id) {
            case 0x0085: names.Sheets.push_back(Chars(d, 7, d.size() > 6 ? d[6] : 0)); break;
            case 0x01AE: names.SupBooks.push_back({U16(d, 2) == 0x0401, {}}); break;
            case 0x0023:
                if (!names.SupBooks.empty())
                    names.SupBooks.back().ExternNames.push_back(Chars(d, 7, d.size() > 6 ? d[6] : 0));
                break;
            case 0x0017:
                for (size_t k = 0, n = U16(d, 0); k < n; ++k)
                    names.Xti.push_back({U16(d, 2 + 6 * k), int16_t(U16(d, 4 + 6 * k)), int16_t(U16(d, 6 + 6 * k))});
                break;
            case 0x0018: {
                const bool builtIn = U16(d, 0) & 0x0020;
                const size_t cch = d.size() > 3 ? d[3] : 0;
                std::u16string name = Chars(d, 14, cch);
                names.Names.push_back(builtIn && !name.empty() ? BuiltInName(uint8_t(name[0])) : name);
                break;
            }
            default: break;
            }
        }

        size_t sheet = 0;
        std::string sheetName;
        std::vector<TBiff8FormulaCell> cells;
        TBiff8FormulaReader* reader = nullptr;
        std::unique_ptr<TBiff8FormulaReader> owner;
        auto print = [&] {
            for (const auto& c : cells)
                std::printf("%s\t%s\t%s\t%s\n", sheetName.c_str(),
                            ToUtf8(biff8::CellReferenceText(c.Row, c.Col, true, true)).c_str(),
                            Escaped(ToUtf8(c.Text)).c_str(), Escaped(ResultText(c.Result)).c_str());
            cells.clear();
        };
        for (; i < records.size(); ++i) {
            const TRecord& r = records[i];
            if (r.Id == 0x0809) {
                sheetName = sheet < names.Sheets.size() ? ToUtf8(names.Sheets[sheet]) : std::to_string(sheet);
                ++sheet;
                owner = std::make_unique<TBiff8FormulaReader>(
                    names, [&](TBiff8FormulaCell&& c) { cells.push_back(std::move(c)); });
                reader = owner.get();
                continue;
            }
            if (!reader) continue;
            switch (r.Id) {
            case 0x0006: reader->Formula(r.Data); break;
            case 0x0207: reader->String(r.Data); break;
            case 0x04BC: reader->SharedFormula(r.Data); break;
            case 0x0221: reader->Array(r.Data); break;
            case 0x0236: reader->Table(r.Data); break;
            default:
                reader->Flush();
                if (r.Id == 0x000A) {
                    print();
                    reader = nullptr;
                }
            }
        }
        if (reader) reader->Flush();
        print();
    } catch (const TEngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
