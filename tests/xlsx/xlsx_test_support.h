#pragma once
// Helpers shared by the .xlsx writer tests: byte access and failing sinks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/stream.h"
#include "support/engine_error.h"

namespace varnex::testing {

inline std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A memory sink that fails like a full disk once it holds more than limit bytes.
class TFailingStream : public TMemoryStream {
public:
    explicit TFailingStream(std::size_t limit) : FLimit(limit) {}
    void Write(const void* buffer, std::size_t count) override;

private:
    std::size_t FLimit;
};

std::string ReadAll(TStream& stream);
std::string ReadFile(const std::string& path);

}  // namespace varnex::testing
