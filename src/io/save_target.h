#pragma once
// A file being saved: the bytes go to a temporary file in the target's folder, which replaces the
// target only once it is complete, so a failed save never leaves a partial file or loses the old one.
#include <memory>
#include <string>

#include "io/file_stream.h"

namespace varnex {

// A file written beside its target under a unique hidden name and then moved over the target in one
// step (rename(2)), so that a reader of the target never meets a partial file and a failure keeps an
// earlier one. Every "write, then replace" of the programs goes through this class.
class TSiblingFile {
public:
    // Creates ".<name>.XXXXXX" in the target's folder; with keepExtension, ".<stem>-XXXXXX<extension>",
    // for callers whose writer picks the format by extension. Fails with adapter_error::FileCreateFailed.
    TSiblingFile(const std::string& target, bool keepExtension);
    // Removes the file unless Commit succeeded.
    ~TSiblingFile();
    TSiblingFile(const TSiblingFile&) = delete;
    TSiblingFile& operator=(const TSiblingFile&) = delete;

    const std::string& Path() const { return FPath; }
    const std::string& Target() const { return FTarget; }
    // Moves the file over the target. Without replace, a target that exists is left alone and the
    // move fails with adapter_error::FileAlreadyExists; other failures give adapter_error::FileCreateFailed.
    void Commit(bool replace);

private:
    std::string FTarget;
    std::string FPath;
    bool FCommitted = false;
};

// Where a save writes. The bytes go to a file without a name in the target's folder (O_TMPFILE), which
// is named only once complete and then renamed over the target, so a save killed at any moment leaves
// no file behind; where the file system cannot make such a file, to a TSiblingFile.
class TSaveTarget {
public:
    // Refuses an existing target up front when overwriting is not allowed (adapter_error::FileAlreadyExists).
    TSaveTarget(const std::string& fileName, bool allowOverwriting);
    // A save whose bytes go to the open descriptor `out` (standard output, say) once complete; until
    // then they wait in an anonymous temporary file, so a failed save writes nothing there and writers
    // may seek. `name` says the output in messages.
    TSaveTarget(int out, const std::string& name);
    // Removes the temporary file unless Commit succeeded.
    ~TSaveTarget();
    TSaveTarget(const TSaveTarget&) = delete;
    TSaveTarget& operator=(const TSaveTarget&) = delete;

    TStream& Stream() { return *FStream; }
    // Drops what was written so far, for a save that starts again.
    void Restart();
    // Flushes to disk and moves the file into place; without overwriting, a target that appeared
    // meanwhile is left alone and the save fails with adapter_error::FileAlreadyExists.
    void Commit();

private:
    void OpenStream();
    void CommitUnnamed();
    void CommitCopy(int to);

    std::string FTarget;
    bool FAllowOverwriting = false;
    int FOutput = -1;   // the descriptor a save to a stream goes to
    int FUnnamed = -1;  // the file without a name, or -1 when the bytes go to FSibling
    std::unique_ptr<TSiblingFile> FSibling;
    std::unique_ptr<TFileStream> FStream;
};

}  // namespace varnex
