#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

TSaveData::TSaveData(const TWorkbook& workbook) : Wb(workbook), G(workbook.Globals), FPalette(workbook.Globals.Palette)
{
    SstIndexes = G.SST.EnumerationIndexes();
    Formulas = CompileFormulas(workbook);
}

std::uint32_t DefaultThemeColor(int theme)
{
    static constexpr std::uint32_t kColors[] = {0x000000, 0xFFFFFF, 0x1F497D, 0xEEECE1, 0x4F81BD, 0xC0504D,
                                                0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
    return theme >= 0 && theme < 12 ? kColors[theme] : 0;
}

int TSaveData::ColorIndex(const TExcelColor& color) const
{
    switch (color.ColorType) {
    case TColorType::Automatic: return AutomaticColorBiffNumber(color.AutomaticType);
    case TColorType::Indexed: return color.Index + 7;
    case TColorType::RGB:
    case TColorType::Theme: {
        std::uint32_t rgb = color.ColorType == TColorType::RGB ? color.RGB : DefaultThemeColor(color.Theme);
        int exact = FPalette.ExactIndex(rgb);
        return (exact > 0 ? exact : FPalette.NearestColorIndex(rgb, nullptr)) + 7;
    }
    }
    return 0;
}

}  // namespace varnex::biff8
