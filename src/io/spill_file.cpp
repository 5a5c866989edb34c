#include "io/spill_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "base/errors.h"
#include "io/unnamed_file.h"

namespace varnex {

namespace {

constexpr char SpillName[] = "temporary file";

std::atomic<bool> FailWrites = false;

[[noreturn]] void Fail(adapter_error::TId number)
{
    throw TSpillError(number, {FromUtf8(SpillName), FromUtf8(std::strerror(errno))});
}

}  // namespace

TSpillFile::TSpillFile() : FFd(OpenAnonymousTemporaryFile())
{
    if (FFd < 0) Fail(adapter_error::FileCreateFailed);
}

TSpillFile::~TSpillFile() { ::close(FFd); }

std::size_t TSpillFile::Read(void* buffer, std::size_t count)
{
    if (FPosition >= FSize) return 0;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), FSize - FPosition));
    ReadAt(FPosition, buffer, n);
    FPosition += static_cast<std::int64_t>(n);
    return n;
}

void TSpillFile::FailWritesForTesting(bool fail) { FailWrites = fail; }

void TSpillFile::Write(const void* buffer, std::size_t count)
{
    if (FailWrites && count > 0) {
        errno = ENOSPC;
        Fail(adapter_error::FileWriteFailed);
    }
    const auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::pwrite(FFd, p, count, FPosition);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            Fail(adapter_error::FileWriteFailed);
        }
        p += n;
        count -= static_cast<std::size_t>(n);
        FPosition += n;
    }
    if (FPosition > FSize) FSize = FPosition;
}

void TSpillFile::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const
{
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::pread(FFd, p, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // shorter than what was written to it
            Fail(adapter_error::FileReadFailed);
        }
        p += n;
        count -= static_cast<std::size_t>(n);
        offset += n;
    }
}

}  // namespace varnex
