#pragma once
// A file on disk as a TStream (buffered; I/O failures raise numbered adapter errors).
#include <cstdio>
#include <string>

#include "base/errors.h"
#include "io/stream.h"

namespace varnex {

class TFileStream : public TStream {
public:
    enum class TMode { Read, CreateNew, CreateOrTruncate };

    // fileName is UTF-8. CreateNew fails when the file exists.
    TFileStream(const std::string& fileName, TMode mode);
    // Writes and reads the open file `fd`, which the stream takes over; `name` is for messages.
    TFileStream(int fd, const std::string& name);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return FPosition; }
    void Seek(std::int64_t position) override;
    std::int64_t Size() const override;
    // Flushes the buffer and forces the data to the disk.
    void Flush() override;
    // Flushes and closes; errors are raised, unlike in the destructor.
    void Close();

private:
    [[noreturn]] void Fail(adapter_error::TId number) const;

    std::string FFileName;
    std::FILE* FFile = nullptr;
    std::int64_t FPosition = 0;
    std::int64_t FSize = 0;
    bool FWriting = false;
};

}  // namespace varnex
