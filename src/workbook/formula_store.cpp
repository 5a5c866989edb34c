#include "workbook/formula_store.h"

#include <algorithm>
#include <cstring>

namespace varnex {

namespace {

bool FitsInBytes(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

}  // namespace

uint32_t TFormulaStore::Add(std::u16string_view prefix, std::u16string_view text, const TFormulaResult& result)
{
    const auto index = static_cast<uint32_t>(FTexts.size());
    const size_t length = prefix.size() + text.size();
    TTextEntry entry{};
    entry.Offset = FPool.size();
    if (length >= kLongText) {
        entry.Length = kLongText;
        std::u16string whole(prefix);
        whole += text;
        FLongTexts.emplace(index, std::move(whole));
    } else if (FitsInBytes(prefix) && FitsInBytes(text)) {
        entry.Length = length;
        const size_t at = FPool.size();
        FPool.resize(at + length);
        uint8_t* out = FPool.data() + at;
        for (char16_t c : prefix) *out++ = static_cast<uint8_t>(c);
        for (char16_t c : text) *out++ = static_cast<uint8_t>(c);
    } else {
        entry.Length = length;
        entry.Wide = 1;
        const size_t at = FPool.size();
        FPool.resize(at + length * sizeof(char16_t));
        std::memcpy(FPool.data() + at, prefix.data(), prefix.size() * sizeof(char16_t));
        std::memcpy(FPool.data() + at + prefix.size() * sizeof(char16_t), text.data(), text.size() * sizeof(char16_t));
    }
    try {
        FTexts.push_back(entry);
        if (result.Kind != TFormulaResultKind::Empty) StoreResult(index, result);
    } catch (...) {
        FTexts.resize(index);
        FPool.resize(entry.Offset);
        FLongTexts.erase(index);
        throw;
    }
    return index;
}

std::u16string_view TFormulaStore::Text(uint32_t index, std::u16string& buffer) const
{
    if (index >= FTexts.size()) return {};
    const TTextEntry entry = FTexts[index];
    if (entry.Length == kLongText) return FLongTexts.at(index);
    const uint8_t* bytes = FPool.data() + entry.Offset;
    if (entry.Wide) {
        buffer.resize(entry.Length);
        std::memcpy(buffer.data(), bytes, entry.Length * sizeof(char16_t));
    } else {
        buffer.assign(bytes, bytes + entry.Length);
    }
    return buffer;
}

std::u16string TFormulaStore::Text(uint32_t index) const
{
    std::u16string buffer;
    const std::u16string_view text = Text(index, buffer);
    return text.data() == buffer.data() ? buffer : std::u16string(text);
}

TFormulaResultKind TFormulaStore::ResultKind(uint32_t index) const
{
    return index < FResults.size() ? FResults[index].Kind : TFormulaResultKind::Empty;
}

TFormulaResult TFormulaStore::Result(uint32_t index) const
{
    if (index >= FResults.size()) return {};
    const TStoredResult& stored = FResults[index];
    switch (stored.Kind) {
    case TFormulaResultKind::Number: return TFormulaResult::FromNumber(stored.Number);
    case TFormulaResultKind::String: return TFormulaResult::FromString(FResultTexts[stored.TextSlot]);
    case TFormulaResultKind::Boolean: return TFormulaResult::FromBoolean(stored.Small != 0);
    case TFormulaResultKind::Error: return TFormulaResult::FromError(static_cast<TFlxFormulaErrorValue>(stored.Small));
    case TFormulaResultKind::Empty: break;
    }
    return {};
}

void TFormulaStore::SetResult(uint32_t index, const TFormulaResult& result)
{
    if (index >= FTexts.size()) return;
    StoreResult(index, result);
}

// A string result takes the text slot of the result it replaces, so recalculations do not pile up texts.
void TFormulaStore::StoreResult(uint32_t index, const TFormulaResult& result)
{
    if (index >= FResults.size()) {
        if (result.Kind == TFormulaResultKind::Empty) return;
        FResults.resize(std::max<size_t>(index + 1, FTexts.size()));
    }
    TStoredResult& stored = FResults[index];
    const bool hadText = stored.Kind == TFormulaResultKind::String;
    const uint32_t slot = hadText ? stored.TextSlot : 0;
    TStoredResult next;
    next.Kind = result.Kind;
    switch (result.Kind) {
    case TFormulaResultKind::Number: next.Number = result.Number; break;
    case TFormulaResultKind::Boolean: next.Small = result.Boolean ? 1 : 0; break;
    case TFormulaResultKind::Error: next.Small = static_cast<uint8_t>(result.Error); break;
    case TFormulaResultKind::String:
        if (hadText) {
            FResultTexts[slot] = result.String;
            next.TextSlot = slot;
        } else {
            next.TextSlot = static_cast<uint32_t>(FResultTexts.size());
            FResultTexts.push_back(result.String);
        }
        break;
    case TFormulaResultKind::Empty: break;
    }
    if (hadText && result.Kind != TFormulaResultKind::String) FResultTexts[slot].clear();
    stored = next;
}

void TFormulaStore::Clear()
{
    FTexts.clear();
    FPool.clear();
    FLongTexts.clear();
    FResults.clear();
    FResultTexts.clear();
}

}  // namespace varnex
