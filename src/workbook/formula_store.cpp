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

// Room for `bytes` (at most kBlockSize) at the end of the last block, or in a new one.
uint8_t* TFormulaStore::Room(size_t bytes)
{
    if (FBlocks.empty() || FBlockUsed + bytes > kBlockSize) {
        FBlocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockSize));
        FBlockUsed = 0;
    }
    uint8_t* room = FBlocks.back().get() + FBlockUsed;
    FBlockUsed += bytes;
    return room;
}

uint32_t TFormulaStore::Add(std::u16string_view prefix, std::u16string_view text, const TFormulaResult& result)
{
    const auto index = static_cast<uint32_t>(FTexts.size());
    const size_t length = prefix.size() + text.size();
    TTextEntry entry{};
    if (length > kMaxBlockText) {
        entry.Length = kLongText;
        std::u16string whole(prefix);
        whole += text;
        FLongTexts.emplace(index, std::move(whole));
    } else if (FitsInBytes(prefix) && FitsInBytes(text)) {
        uint8_t* out = Room(length);
        entry.Offset = (FBlocks.size() - 1) * kBlockSize + (FBlockUsed - length);
        entry.Length = length;
        for (char16_t c : prefix) *out++ = static_cast<uint8_t>(c);
        for (char16_t c : text) *out++ = static_cast<uint8_t>(c);
    } else {
        uint8_t* out = Room(length * sizeof(char16_t));
        entry.Offset = (FBlocks.size() - 1) * kBlockSize + (FBlockUsed - length * sizeof(char16_t));
        entry.Length = length;
        entry.Wide = 1;
        // An empty view may have no data at all, which memcpy must not be given.
        if (!prefix.empty()) std::memcpy(out, prefix.data(), prefix.size() * sizeof(char16_t));
        if (!text.empty())
            std::memcpy(out + prefix.size() * sizeof(char16_t), text.data(), text.size() * sizeof(char16_t));
    }
    try {
        FTexts.push_back(entry);
        if (result.Kind != TFormulaResultKind::Empty) StoreResult(index, result);
    } catch (...) {  // the bytes stored stay unused
        FTexts.resize(index);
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
    const uint8_t* bytes = FBlocks[entry.Offset / kBlockSize].get() + entry.Offset % kBlockSize;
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
    if (text.data() != buffer.data()) return std::u16string(text);
    return buffer;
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
    case TFormulaResultKind::String: return TFormulaResult::FromString(FResultTexts.Text(stored.TextSlot));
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

void TFormulaStore::StoreResult(uint32_t index, const TFormulaResult& result)
{
    if (index >= FResults.size()) {
        if (result.Kind == TFormulaResultKind::Empty) return;
        FResults.resize(std::max<size_t>(index + 1, FTexts.size()));
    }
    TStoredResult next;
    next.Kind = result.Kind;
    switch (result.Kind) {
    case TFormulaResultKind::Number: next.Number = result.Number; break;
    case TFormulaResultKind::Boolean: next.Small = result.Boolean ? 1 : 0; break;
    case TFormulaResultKind::Error: next.Small = static_cast<uint8_t>(result.Error); break;
    case TFormulaResultKind::String: next.TextSlot = FResultTexts.Acquire(result.String); break;
    case TFormulaResultKind::Empty: break;
    }
    TStoredResult& stored = FResults[index];
    if (stored.Kind == TFormulaResultKind::String) FResultTexts.Release(stored.TextSlot);
    stored = next;
}

void TFormulaStore::Clear()
{
    FTexts.clear();
    FBlocks.clear();
    FBlockUsed = 0;
    FLongTexts.clear();
    FResults.clear();
    FResultTexts.Clear();
}

uint32_t TFormulaStore::TResultTexts::Acquire(const std::u16string& text)
{
    if (const auto it = FSlots.find(text); it != FSlots.end()) {
        ++FUses[it->second];
        return it->second;
    }
    uint32_t slot;
    if (FFree.empty()) {
        slot = static_cast<uint32_t>(FTexts.size());
        FTexts.push_back(nullptr);
        FUses.push_back(0);
    } else {
        slot = FFree.back();
        FFree.pop_back();
    }
    const auto it = FSlots.emplace(text, slot).first;
    FTexts[slot] = &it->first;  // a key keeps its place in the map while it is there
    FUses[slot] = 1;
    return slot;
}

void TFormulaStore::TResultTexts::Release(uint32_t slot)
{
    if (--FUses[slot] != 0) return;
    FSlots.erase(*FTexts[slot]);
    FTexts[slot] = nullptr;
    FFree.push_back(slot);
}

void TFormulaStore::TResultTexts::Clear()
{
    FSlots.clear();
    FTexts.clear();
    FUses.clear();
    FFree.clear();
}

}  // namespace varnex
