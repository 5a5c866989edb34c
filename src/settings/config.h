#pragma once

#include <QString>

#include <cstdint>

namespace tablinor {

// The user settings: grid font, marking colours and side-column titles.
// A new record is all zero; DefaultConfig() holds the defaults.
struct tyConfig {
    QString FontName;
    std::int32_t FontSize = 0;
    std::uint32_t FontColorNormal = 0;  // colours are 0x00BBGGRR
    std::uint32_t FontColorHighlight = 0;
    std::uint32_t HighlightBackground = 0;
    bool HighlightBold = false;
    QString TitleA;
    QString TitleB;
    std::uint32_t FontColorA = 0;
    std::uint32_t FontColorB = 0;
    std::uint32_t BackgroundColorA = 0;
    std::uint32_t BackgroundColorB = 0;
    // Workbook choices of the export: freeze the title row, filter buttons on it, numbers as numbers.
    bool FreezeTitles = false;
    bool FilterTitles = false;
    bool NumbersAsNumbers = false;

    bool operator==(const tyConfig&) const = default;
};

tyConfig DefaultConfig();

// `Software\Orvane\<program file name>`; the program file name defaults to this executable's.
QString ConfigKeyPath(const QString& programFileName = QString());

// Fills `config` from the store; a value of the wrong type throws TRegistryError
// "Invalid data type for '<name>'", leaving the later fields as they were.
void LoadConfig(tyConfig& config, const QString& keyPath = ConfigKeyPath());
// Writes all fifteen values; returns false (and reports nothing else) when the store
// could not be written.
bool SaveConfig(const tyConfig& config, const QString& keyPath = ConfigKeyPath());

}  // namespace tablinor
