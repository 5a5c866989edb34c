#pragma once
// A file being saved: the bytes go to a temporary file in the target's folder, which replaces the
// target only once it is complete, so a failed save never leaves a partial file or loses the old one.
#include <memory>
#include <string>

#include "xlsx/zip/file_stream.h"

namespace varnex {

class TSaveTarget {
public:
    // Refuses an existing target up front when overwriting is not allowed (adapter error 314).
    TSaveTarget(const std::string& fileName, bool allowOverwriting);
    // Removes the temporary file unless Commit succeeded.
    ~TSaveTarget();
    TSaveTarget(const TSaveTarget&) = delete;
    TSaveTarget& operator=(const TSaveTarget&) = delete;

    TStream& Stream() { return *FStream; }
    // Flushes to disk and moves the file into place; without overwriting, a target that appeared
    // meanwhile is left alone and the save fails with adapter error 314.
    void Commit();

private:
    std::string FFileName;
    std::string FTempName;
    bool FAllowOverwriting;
    std::unique_ptr<TFileStream> FStream;
    bool FCommitted = false;
};

}  // namespace varnex
