#pragma once

#include <QString>

#include <cstdint>

namespace tablinor {

struct TMemoryStatus {
    std::uint64_t TotalPhys = 0;
    std::uint64_t AvailPhys = 0;
};

// "Name (Version major.minor, Build patch, 64-bit Edition)" from the text of /etc/os-release,
// the kernel release ("6.1.0-13-amd64") and the machine name ("x86_64").
QString OperatingSystemText(const QString& OsRelease, const QString& KernelRelease, const QString& Machine);

// The same for the running system.
QString CurrentOperatingSystemText();

// Physical memory in bytes; AvailPhys counts what can be had without swapping (MemAvailable).
TMemoryStatus CurrentMemoryStatus();

// Name and version of the compiler that built the program, such as "GCC 12.2.0".
QString CompilerName();

}  // namespace tablinor
