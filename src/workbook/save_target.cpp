#include "workbook/save_target.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "xlsx/zip/zip_errors.h"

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

TSaveTarget::TSaveTarget(const std::string& fileName, bool allowOverwriting)
    : FFileName(fileName), FAllowOverwriting(allowOverwriting)
{
    if (!allowOverwriting && Exists(fileName)) xlsxerr::Raise(xlsxerr::FileAlreadyExists, fileName);
    std::string pattern = FolderOf(fileName) + "/." + BaseOf(fileName) + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) xlsxerr::Raise(xlsxerr::FileCreateFailed, fileName, std::strerror(errno));
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    FTempName = pattern;
    try {
        FStream = std::make_unique<TFileStream>(FTempName, TFileStream::TMode::CreateOrTruncate);
    } catch (...) {
        unlink(FTempName.c_str());
        throw;
    }
}

TSaveTarget::~TSaveTarget()
{
    FStream.reset();
    if (!FCommitted) unlink(FTempName.c_str());
}

void TSaveTarget::Commit()
{
    FStream->Close();
    int rc = FAllowOverwriting ? std::rename(FTempName.c_str(), FFileName.c_str()) : RenameNoReplace(FTempName, FFileName);
    if (rc != 0) {
        if (errno == EEXIST) xlsxerr::Raise(xlsxerr::FileAlreadyExists, FFileName);
        xlsxerr::Raise(xlsxerr::FileCreateFailed, FFileName, std::strerror(errno));
    }
    FCommitted = true;
}

}  // namespace varnex
