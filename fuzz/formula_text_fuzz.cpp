// Formula text through the module and BIFF8 tokens: text -> tree -> text must be a fixed point after one
// pass, and text -> tokens -> text must give text the module parses again. Input bytes are characters
// (a byte above 0x7F stands for U+0100 plus it, to reach 16-bit characters).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "workbook/formula/formula_text.h"
#include "xls/formula/biff8_formula_decoder.h"
#include "xls/formula/biff8_formula_encoder.h"

namespace {

const std::u16string kSheets[] = {u"Sheet1", u"My Sheet", u"Sheet3"};

class TFuzzBook : public varnex::TBiff8FormulaBook, public varnex::TBiff8FormulaNames {
public:
    int SheetIndex(std::u16string_view name) const override
    {
        for (int i = 0; i < 3; ++i)
            if (kSheets[i] == name) return i;
        return -1;
    }
    uint32_t DefinedNameIndex(std::u16string_view name, int) const override { return name == u"Total" ? 1 : 0; }
    std::u16string ExternSheetText(uint16_t ixti) const override
    {
        return ixti < 3 ? varnex::biff8::SheetRangeText(kSheets[ixti], kSheets[ixti]) : u"";
    }
    std::u16string DefinedNameText(uint32_t index) const override { return index == 1 ? u"Total" : u""; }
    std::u16string ExternNameText(uint16_t, uint32_t) const override { return {}; }
};

std::u16string Printed(std::u16string_view text, bool& ok)
{
    varnex::formula::TFormulaTree tree;
    ok = varnex::formula::ParseFormula(text, tree).Ok();
    return ok ? varnex::formula::PrintFormula(tree) : std::u16string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TFuzzBook book;
    std::u16string text;
    for (size_t i = 0; i < size; ++i) text += data[i] < 0x80 ? char16_t(data[i]) : char16_t(0x100 + data[i]);
    bool ok = false;
    const std::u16string once = Printed(text, ok);
    if (!ok) return 0;
    const std::u16string twice = Printed(once, ok);
    if (!ok || twice != once) std::abort();
    auto encoded = varnex::biff8::EncodeFormula(once, 0, book);
    if (!encoded) return 0;
    for (const auto& ref : encoded->SheetRefs) encoded->SetExternSheetIndex(ref, uint16_t(ref.Sheets.First));
    auto decoded = varnex::biff8::DecodeFormula(encoded->Rgce, encoded->Rgcb, {}, &book);
    if (!decoded) return 0;
    Printed(*decoded, ok);
    if (!ok) std::abort();
    return 0;
}
