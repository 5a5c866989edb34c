#include "xls/container/xls_container.h"

namespace varnex {

std::vector<std::uint8_t> MakeXlsContainer(std::chrono::system_clock::time_point) { return {}; }

std::vector<std::uint8_t> RefreshContainerTimestamps(std::vector<std::uint8_t> container,
                                                     std::chrono::system_clock::time_point)
{
    return container;
}

}  // namespace varnex
