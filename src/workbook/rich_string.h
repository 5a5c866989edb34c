#pragma once
#include <string>
#include <vector>

#include "workbook/flx_font.h"

namespace varnex {

// A font run applies from FirstChar (UTF-16 index) up to the next run.
struct TRTFRun {
    int FirstChar = 0;
    TFlxFont Font;
    bool operator==(const TRTFRun& o) const = default;
};

struct TRichString {
    std::u16string Text;
    std::vector<TRTFRun> Runs;

    TRichString() = default;
    TRichString(std::u16string text) : Text(std::move(text)) {}
    TRichString(std::u16string text, std::vector<TRTFRun> runs) : Text(std::move(text)), Runs(std::move(runs)) {}
    bool operator==(const TRichString& o) const = default;
};

}  // namespace varnex
