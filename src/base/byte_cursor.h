#pragma once
// A little-endian reader over a span that cannot pass its end: a short read marks it failed, takes nothing
// and gives 0 (or no bytes); once failed it stays failed. The caller checks Failed() after a run of reads.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/little_endian.h"

namespace varnex {

class TByteCursor {
public:
    explicit TByteCursor(std::span<const std::uint8_t> data) : FData(data) {}

    bool Failed() const { return FFailed; }
    bool AtEnd() const { return FPos >= FData.size(); }
    std::size_t Left() const { return FData.size() - FPos; }

    std::span<const std::uint8_t> Bytes(std::size_t n)
    {
        if (FFailed || Left() < n) {
            FFailed = true;
            return {};
        }
        FPos += n;
        return FData.subspan(FPos - n, n);
    }
    void Skip(std::size_t n) { Bytes(n); }

    std::uint8_t U8()
    {
        const auto b = Bytes(1);
        return b.empty() ? 0 : b[0];
    }
    std::uint16_t U16()
    {
        const auto b = Bytes(2);
        return b.empty() ? 0 : GetUInt16Le(b.data());
    }
    std::uint32_t U32()
    {
        const auto b = Bytes(4);
        return b.empty() ? 0 : GetUInt32Le(b.data());
    }
    double F64()
    {
        const auto b = Bytes(8);
        return b.empty() ? 0.0 : GetDoubleLe(b.data());
    }

private:
    std::span<const std::uint8_t> FData;
    std::size_t FPos = 0;
    bool FFailed = false;
};

}  // namespace varnex
