#include "settings/config.h"

#include "settings/user_registry.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tablinor {

tyConfig DefaultConfig()
{
    tyConfig config;
    config.FontName = QStringLiteral("Arial");
    config.FontSize = 10;
    config.FontColorNormal = 0x00585858;
    config.FontColorHighlight = 0x001E00C3;
    config.HighlightBackground = 0x00ECECEC;
    config.HighlightBold = true;
    config.TitleA = QStringLiteral("New");
    config.TitleB = QStringLiteral("Old");
    config.FontColorA = 0x00000000;
    config.FontColorB = 0x00FFFFFF;
    config.BackgroundColorA = 0x0014BEFF;
    config.BackgroundColorB = 0x001E00C3;
    return config;
}

QString ConfigKeyPath(const QString& programFileName)
{
    QString name = programFileName;
    if (name.isEmpty() && QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty()) name = QStringLiteral("tablinor");
    return QStringLiteral("Software\\Orvane\\") + name;
}

namespace {

void ReadColor(const TUserRegistry& reg, const QString& name, std::uint32_t& field, std::uint32_t fallback)
{
    field = reg.ValueExists(name) ? static_cast<std::uint32_t>(reg.ReadInteger(name)) : fallback;
}

void ReadText(const TUserRegistry& reg, const QString& name, QString& field, const QString& fallback)
{
    field = reg.ValueExists(name) ? reg.ReadString(name) : fallback;
}

void ReadFlag(const TUserRegistry& reg, const QString& name, bool& field, bool fallback)
{
    field = reg.ValueExists(name) ? reg.ReadBool(name) : fallback;
}

void WriteColor(TUserRegistry& reg, const QString& name, std::uint32_t value)
{
    reg.WriteInteger(name, static_cast<std::int32_t>(value));
}

}  // namespace

void LoadConfig(tyConfig& config, const QString& keyPath)
{
    TUserRegistry reg;
    if (!reg.OpenKey(keyPath, true)) return;
    const tyConfig d = DefaultConfig();
    ReadColor(reg, QStringLiteral("BckColor"), config.HighlightBackground, d.HighlightBackground);
    ReadColor(reg, QStringLiteral("ModifColor"), config.FontColorHighlight, d.FontColorHighlight);
    ReadColor(reg, QStringLiteral("FontColor"), config.FontColorNormal, d.FontColorNormal);
    ReadText(reg, QStringLiteral("TitleA"), config.TitleA, d.TitleA);
    ReadText(reg, QStringLiteral("TitleB"), config.TitleB, d.TitleB);
    ReadColor(reg, QStringLiteral("FontColorA"), config.FontColorA, d.FontColorA);
    ReadColor(reg, QStringLiteral("FontColorB"), config.FontColorB, d.FontColorB);
    ReadColor(reg, QStringLiteral("BackgroundColorA"), config.BackgroundColorA, d.BackgroundColorA);
    ReadColor(reg, QStringLiteral("BackgroundColorB"), config.BackgroundColorB, d.BackgroundColorB);
    ReadText(reg, QStringLiteral("FontName"), config.FontName, d.FontName);
    const QString fontSize = QStringLiteral("FontSize");
    config.FontSize = reg.ValueExists(fontSize) ? reg.ReadInteger(fontSize) : d.FontSize;
    const QString bold = QStringLiteral("HighlightBold");
    config.HighlightBold = reg.ValueExists(bold) ? reg.ReadBool(bold) : d.HighlightBold;
    ReadFlag(reg, QStringLiteral("FreezeTitles"), config.FreezeTitles, d.FreezeTitles);
    ReadFlag(reg, QStringLiteral("FilterTitles"), config.FilterTitles, d.FilterTitles);
    ReadFlag(reg, QStringLiteral("NumbersAsNumbers"), config.NumbersAsNumbers, d.NumbersAsNumbers);
}

bool SaveConfig(const tyConfig& config, const QString& keyPath)
{
    TUserRegistry reg;
    if (!reg.OpenKey(keyPath, true)) return false;
    WriteColor(reg, QStringLiteral("BckColor"), config.HighlightBackground);
    WriteColor(reg, QStringLiteral("FontColor"), config.FontColorNormal);
    WriteColor(reg, QStringLiteral("ModifColor"), config.FontColorHighlight);
    reg.WriteString(QStringLiteral("TitleA"), config.TitleA);
    reg.WriteString(QStringLiteral("TitleB"), config.TitleB);
    WriteColor(reg, QStringLiteral("FontColorA"), config.FontColorA);
    WriteColor(reg, QStringLiteral("FontColorB"), config.FontColorB);
    WriteColor(reg, QStringLiteral("BackgroundColorA"), config.BackgroundColorA);
    WriteColor(reg, QStringLiteral("BackgroundColorB"), config.BackgroundColorB);
    reg.WriteString(QStringLiteral("FontName"), config.FontName);
    reg.WriteInteger(QStringLiteral("FontSize"), config.FontSize);
    reg.WriteBool(QStringLiteral("HighlightBold"), config.HighlightBold);
    reg.WriteBool(QStringLiteral("FreezeTitles"), config.FreezeTitles);
    reg.WriteBool(QStringLiteral("FilterTitles"), config.FilterTitles);
    reg.WriteBool(QStringLiteral("NumbersAsNumbers"), config.NumbersAsNumbers);
    return reg.CloseKey();
}

}  // namespace tablinor
