// Formula decoding of hostile bytes. Input byte 0 picks the mode:
//   bit 7 clear: a parsed expression: bytes 1-2 the rgce length, then rgce, then rgcb; byte 0 also places
//                the host cell (PtgRefN) and bit 6 marks a shared formula;
//   bit 7 set:   a sequence of formula records for the reader: kind byte (FORMULA, STRING, SHRFMLA, ARRAY,
//                TABLE, other record), 16-bit length, data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/errors.h"
#include "xls/formula/biff8_formula_reader.h"

namespace {

class TFuzzNames : public varnex::TBiff8FormulaNames {
public:
    std::u16string ExternSheetText(uint16_t ixti) const override
    {
        if (ixti > 3) return {};
        return varnex::biff8::SheetRangeText(u"Sheet 1", ixti ? u"Sheet3" : u"Sheet 1");
    }
    std::u16string DefinedNameText(uint32_t index) const override
    {
        return index && index < 5 ? std::u16string(index * 60, u'N') : u"";
    }
    std::u16string ExternNameText(uint16_t, uint32_t index) const override { return index == 1 ? u"EDATE" : u""; }
};

uint16_t U16(std::span<const uint8_t> d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzNames names;
    if (size < 3) return 0;
    const std::span<const uint8_t> input(data, size);
    if (!(data[0] & 0x80)) {
        const size_t length = std::min<size_t>(U16(input, 1), size - 3);
        const auto rest = input.subspan(3);
        const varnex::biff8::TFormulaHost host{uint16_t(data[0] * 515), uint8_t(data[0] * 7), (data[0] & 0x40) != 0};
        varnex::biff8::DecodeFormula(rest.first(length), rest.subspan(length), host, &names);
        return 0;
    }
    size_t cells = 0;
    varnex::TBiff8FormulaReader reader(names, [&](varnex::TBiff8FormulaCell&& c) { cells += c.Text.size() > 0; });
    try {
        for (size_t pos = 1; pos + 3 <= size;) {
            const uint8_t kind = data[pos];
            const size_t length = std::min<size_t>(U16(input, pos + 1), size - pos - 3);
            const auto record = input.subspan(pos + 3, length);
            pos += 3 + length;
            switch (kind % 6) {
            case 0: reader.Formula(record); break;
            case 1: reader.String(record); break;
            case 2: reader.SharedFormula(record); break;
            case 3: reader.Array(record); break;
            case 4: reader.Table(record); break;
            default: reader.Flush(); break;
            }
        }
        reader.Flush();
    } catch (const varnex::TEngineError&) {}
    return 0;
}
