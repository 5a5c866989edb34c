#pragma once
// Memory for the engine's big flat tables (string arena chunks, hash indexes). Blocks of 2 MB and
// more are aligned to 2 MB and offered to the kernel for huge pages, so filling a million-cell
// workbook takes a few dozen page faults instead of tens of thousands.
#include <cstddef>
#include <memory>

namespace varnex {

struct TLargeBlockFree {
    void operator()(void* block) const noexcept;
};

template <class T>
using TLargeBlock = std::unique_ptr<T[], TLargeBlockFree>;

// Uninitialised room for `bytes` bytes; throws std::bad_alloc when it cannot be had.
void* AllocateLargeBlock(std::size_t bytes);

template <class T>
TLargeBlock<T> MakeLargeBlock(std::size_t count)
{
    return TLargeBlock<T>(static_cast<T*>(AllocateLargeBlock(count * sizeof(T))));
}

// Bytes from which a block is given huge pages.
inline constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

}  // namespace varnex
