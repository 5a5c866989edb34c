#include "io/save_target.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "base/errors.h"
#include "io/unnamed_file.h"

namespace varnex {

namespace {

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Moves from onto to only when to does not exist.
int RenameNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // Filesystems without the flag: link() never replaces an existing name either.
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

}  // namespace

TSiblingFile::TSiblingFile(const std::string& target, bool keepExtension) : FTarget(target)
{
    const std::string base = BaseOf(target);
    const std::size_t dot = keepExtension ? base.rfind('.') : std::string::npos;
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string extension = hasExtension ? base.substr(dot) : std::string();
    std::string pattern =
        FolderOf(target) + "/." + (hasExtension ? base.substr(0, dot) + "-" : base + ".") + "XXXXXX" + extension;
    const int fd = mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) RaiseAdapterError(adapter_error::FileCreateFailed, target, std::strerror(errno));
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    FPath = pattern;
}

TSiblingFile::~TSiblingFile()
{
    if (!FCommitted) unlink(FPath.c_str());
}

void TSiblingFile::Commit(bool replace)
{
    const int rc = replace ? std::rename(FPath.c_str(), FTarget.c_str()) : RenameNoReplace(FPath, FTarget);
    if (rc != 0) {
        if (errno == EEXIST) RaiseAdapterError(adapter_error::FileAlreadyExists, FTarget);
        RaiseAdapterError(adapter_error::FileCreateFailed, FTarget, std::strerror(errno));
    }
    FCommitted = true;
}

namespace {

// The target, once it is known that the save may go to it.
const std::string& CheckedTarget(const std::string& fileName, bool allowOverwriting)
{
    if (!allowOverwriting && Exists(fileName)) RaiseAdapterError(adapter_error::FileAlreadyExists, fileName);
    return fileName;
}

// Gives the unnamed file a fresh hidden name beside `target`; the name, or empty when linking failed.
std::string LinkBeside(int fd, const std::string& target)
{
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        const std::string name = FolderOf(target) + "/." + BaseOf(target) + suffix;
        if (LinkUnnamedFile(fd, name)) return name;
        if (errno != EEXIST) break;
    }
    return {};
}

// False (errno set) when the bytes could not all be written.
bool WriteAll(int to, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(to, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TSaveTarget::TSaveTarget(const std::string& fileName, bool allowOverwriting)
    : FTarget(CheckedTarget(fileName, allowOverwriting)), FAllowOverwriting(allowOverwriting),
      FUnnamed(OpenUnnamedFile(FolderOf(fileName), 0666))
{
    if (FUnnamed < 0) FSibling = std::make_unique<TSiblingFile>(fileName, false);
    OpenStream();
}

TSaveTarget::TSaveTarget(int out, const std::string& name)
    : FTarget(name), FOutput(out), FUnnamed(OpenAnonymousTemporaryFile())
{
    if (FUnnamed < 0) RaiseAdapterError(adapter_error::FileCreateFailed, name, std::strerror(errno));
    OpenStream();
}

TSaveTarget::~TSaveTarget()
{
    FStream.reset();
    if (FUnnamed >= 0) ::close(FUnnamed);
}

void TSaveTarget::OpenStream()
{
    if (!FSibling) {
        const int fd = ::fcntl(FUnnamed, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) RaiseAdapterError(adapter_error::FileCreateFailed, FTarget, std::strerror(errno));
        FStream = std::make_unique<TFileStream>(fd, FTarget);
    } else {
        FStream = std::make_unique<TFileStream>(FSibling->Path(), TFileStream::TMode::CreateOrTruncate);
    }
}

void TSaveTarget::Restart()
{
    FStream.reset();
    if (FUnnamed >= 0 && (::ftruncate(FUnnamed, 0) != 0 || ::lseek(FUnnamed, 0, SEEK_SET) != 0))
        RaiseAdapterError(adapter_error::FileWriteFailed, FTarget, std::strerror(errno));
    OpenStream();
}

void TSaveTarget::Commit()
{
    FStream->Close();
    if (FOutput >= 0) return CommitCopy(FOutput);
    if (FSibling) return FSibling->Commit(FAllowOverwriting);
    CommitUnnamed();
}

void TSaveTarget::CommitUnnamed()
{
    // A target that does not exist yet gets the name at once; linking never replaces a file.
    if (LinkUnnamedFile(FUnnamed, FTarget)) return;
    if (errno == EEXIST && !FAllowOverwriting) RaiseAdapterError(adapter_error::FileAlreadyExists, FTarget);
    if (errno == EEXIST) {
        const std::string beside = LinkBeside(FUnnamed, FTarget);
        if (!beside.empty()) {
            if (std::rename(beside.c_str(), FTarget.c_str()) == 0) return;
            const int error = errno;
            unlink(beside.c_str());
            errno = error;
            RaiseAdapterError(adapter_error::FileCreateFailed, FTarget, std::strerror(errno));
        }
    }
    // Where the file cannot be given a name (no /proc, say), its bytes go to a named one beside the target.
    FSibling = std::make_unique<TSiblingFile>(FTarget, false);
    {
        const int to = ::open(FSibling->Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (to < 0) RaiseAdapterError(adapter_error::FileCreateFailed, FTarget, std::strerror(errno));
        try {
            CommitCopy(to);
        } catch (...) {
            ::close(to);
            throw;
        }
        const bool synced = fsync(to) == 0;
        ::close(to);
        if (!synced) RaiseAdapterError(adapter_error::FileWriteFailed, FTarget, std::strerror(errno));
    }
    FSibling->Commit(FAllowOverwriting);
}

// Copies the finished bytes to `to`.
void TSaveTarget::CommitCopy(int to)
{
    std::vector<char> buffer(1 << 16);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(FUnnamed, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RaiseAdapterError(adapter_error::FileReadFailed, FTarget, std::strerror(errno));
        if (n == 0) return;
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n)))
            RaiseAdapterError(adapter_error::FileWriteFailed, FTarget, std::strerror(errno));
        at += n;
    }
}

}  // namespace varnex
