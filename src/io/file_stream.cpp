#include "io/file_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"

namespace varnex {

TFileStream::TFileStream(const std::string& fileName, TMode mode) : FFileName(fileName)
{
    if (mode == TMode::Read) {
        FFile = std::fopen(fileName.c_str(), "rb");
        if (!FFile) Fail(adapter_error::FileReadFailed);
        struct stat st {};
        if (fstat(fileno(FFile), &st) != 0) Fail(adapter_error::FileReadFailed);
        FSize = st.st_size;
        return;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == TMode::CreateNew ? O_EXCL : O_TRUNC);
    int fd = ::open(fileName.c_str(), flags, 0666);
    if (fd < 0) Fail(errno == EEXIST ? adapter_error::FileAlreadyExists : adapter_error::FileCreateFailed);
    FFile = fdopen(fd, "wb");
    if (!FFile) {
        ::close(fd);
        Fail(adapter_error::FileCreateFailed);
    }
    std::setvbuf(FFile, nullptr, _IOFBF, 1 << 16);
    FWriting = true;
}

TFileStream::TFileStream(int fd, const std::string& name) : FFileName(name)
{
    FFile = fdopen(fd, "w+b");
    if (!FFile) {
        ::close(fd);
        Fail(adapter_error::FileCreateFailed);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) Fail(adapter_error::FileCreateFailed);
    FSize = st.st_size;
    std::setvbuf(FFile, nullptr, _IOFBF, 1 << 16);
    FWriting = true;
}

TFileStream::~TFileStream()
{
    if (FFile) std::fclose(FFile);
}

void TFileStream::Fail(adapter_error::TId number) const
{
    if (number == adapter_error::FileAlreadyExists) RaiseAdapterError(number, FFileName);
    RaiseAdapterError(number, FFileName, std::strerror(errno));
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    std::size_t got = std::fread(buffer, 1, count, FFile);
    if (got < count && std::ferror(FFile)) Fail(adapter_error::FileReadFailed);
    FPosition += static_cast<std::int64_t>(got);
    return got;
}

void TFileStream::Write(const void* buffer, std::size_t count)
{
    if (!FWriting) RaiseAdapterError(adapter_error::InternalError);
    if (count == 0) return;
    if (std::fwrite(buffer, 1, count, FFile) != count) Fail(adapter_error::FileWriteFailed);
    FPosition += static_cast<std::int64_t>(count);
    if (FPosition > FSize) FSize = FPosition;
}

void TFileStream::Seek(std::int64_t position)
{
    if (position == FPosition) return;
    if (fseeko(FFile, position, SEEK_SET) != 0)
        Fail(FWriting ? adapter_error::FileWriteFailed : adapter_error::FileReadFailed);
    FPosition = position;
}

std::int64_t TFileStream::Size() const { return FSize; }

void TFileStream::Flush()
{
    if (!FWriting) return;
    if (std::fflush(FFile) != 0 || fsync(fileno(FFile)) != 0) Fail(adapter_error::FileWriteFailed);
}

void TFileStream::Close()
{
    if (!FFile) return;
    if (FWriting) Flush();
    std::FILE* f = FFile;
    FFile = nullptr;
    if (std::fclose(f) != 0 && FWriting) Fail(adapter_error::FileWriteFailed);
}

}  // namespace varnex
