#include "export/header_footer_builder.h"

#include <array>
#include <cmath>

#include "workbook/formula/formula_address.h"

namespace tablinor {
namespace {

enum TSlot { HeaderLeft, HeaderCenter, HeaderRight, FooterLeft, FooterCenter, FooterRight, SlotCount };

using TSlots = std::array<QString, SlotCount>;

int SlotOf(TPrintPosition position)
{
    switch (position) {
    case TPrintPosition::TopLeft: return HeaderLeft;
    case TPrintPosition::TopRight: return HeaderRight;
    case TPrintPosition::TopCenter: return HeaderCenter;
    case TPrintPosition::BottomLeft: return FooterLeft;
    case TPrintPosition::BottomRight: return FooterRight;
    case TPrintPosition::BottomCenter: return FooterCenter;
    case TPrintPosition::None: break;
    }
    return -1;
}

QString DoubleAmpersands(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

void Place(TSlots& places, TPrintPosition position, const QString& text)
{
    const int slot = SlotOf(position);
    if (slot < 0) return;
    if (!places[slot].isEmpty()) places[slot] += QLatin1Char(' ');
    places[slot] += text;
}

QString PageNumberText(const TGridPrintSettings& s)
{
    QString text = DoubleAmpersands(s.PagePrefix) + QLatin1String(" &P") + DoubleAmpersands(s.PageSeparator);
    text += s.PageSeparator.isEmpty() ? QStringLiteral(" ") : QStringLiteral("&N ");
    return text + DoubleAmpersands(s.PageSuffix);
}

QString TitleText(const TGridPrintSettings& s)
{
    QString text = DoubleAmpersands(s.Title);
    for (qsizetype i = s.Title.isEmpty() ? 0 : 1; i < s.TitleLines.size(); ++i)
        text += QLatin1Char('\n') + DoubleAmpersands(s.TitleLines[i]);
    return text;
}

QString Join(const TSlots& places, int first, const QString& fontCode)
{
    static const std::array<QLatin1String, 3> kSections = {QLatin1String("&L"), QLatin1String("&C"),
                                                           QLatin1String("&R")};
    QString result;
    for (int i = 0; i < 3; ++i) {
        if (!places[first + i].isEmpty()) result += kSections[i] + fontCode + places[first + i];
    }
    return result;
}

}  // namespace

QString HeaderFontCode(const TPrintFont& font, double dpiScale)
{
    QString code =
        QLatin1Char('&') + QString::number(std::lround(font.SizePoints * dpiScale)) + QLatin1String("&\"") + font.Name;
    if (font.Bold && font.Italic) code += QLatin1String(",Bold Italic");
    else if (font.Bold) code += QLatin1String(",Bold");
    else if (font.Italic) code += QLatin1String(",Italic");
    code += QLatin1Char('"');
    if (font.Underline) code += QLatin1String("&U");
    if (font.StrikeOut) code += QLatin1String("&S");
    if (font.Color != 0)
        code += QLatin1String("&K") +
                QStringLiteral("%1").arg(BgrToRgb(font.Color) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return code;
}

TPageHeaderFooter BuildHeaderFooter(const TGridPrintSettings& settings, double dpiScale)
{
    TSlots places;
    Place(places, settings.TimePosition, QStringLiteral("&T"));
    Place(places, settings.DatePosition, QStringLiteral("&D"));
    Place(places, settings.PageNumberPosition, PageNumberText(settings));
    Place(places, settings.TitlePosition, TitleText(settings));
    return {Join(places, HeaderLeft, HeaderFontCode(settings.HeaderFont, dpiScale)),
            Join(places, FooterLeft, HeaderFontCode(settings.FooterFont, dpiScale))};
}

QString ColumnLetter(int column) { return QString::fromStdU16String(varnex::formula::ColumnText(uint32_t(column))); }

QString PrintTitlesFormula(const TGridPrintSettings& settings, int fixedRows, int fixedCols, const QString& sheetName)
{
    const QString sheet =
        sheetName.isEmpty()
            ? QString()
            : QString::fromStdU16String(varnex::formula::QuoteSheetName(sheetName.toStdU16String())) + QLatin1Char('!');
    QStringList parts;
    if (settings.RepeatFixedRows && fixedRows > 0) parts << sheet + QStringLiteral("$1:$") + QString::number(fixedRows);
    if (settings.RepeatFixedCols && fixedCols > 0)
        parts << sheet + QStringLiteral("$A:$") + ColumnLetter(fixedCols - 1);
    if (parts.isEmpty()) return {};
    return QLatin1Char('=') + parts.join(sheet.isEmpty() ? QLatin1String(", ") : QLatin1String(","));
}

}  // namespace tablinor
