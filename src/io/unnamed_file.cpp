#include "io/unnamed_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace varnex {

int OpenUnnamedFile(const std::string& folder, mode_t mode)
{
#ifdef O_TMPFILE
    // Without O_EXCL the file may be given a name once it is complete.
    return ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    return -1;
#endif
}

bool LinkUnnamedFile(int fd, const std::string& path)
{
#ifdef AT_EMPTY_PATH
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
#endif
    // Linking by descriptor needs a privilege; the descriptor's entry under /proc does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && folder[0] == '/' ? folder : P_tmpdir;
}

int OpenAnonymousTemporaryFile()
{
    int fd = OpenUnnamedFile(TemporaryFolder(), 0600);
    if (fd >= 0) return fd;
    std::FILE* f = std::tmpfile();
    if (!f) return -1;
    fd = ::fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
    std::fclose(f);
    return fd;
}

}  // namespace varnex
