#pragma once
// Files that have no name while they are written, so that a process killed meanwhile leaves nothing behind.
#include <string>
#include <sys/types.h>

namespace varnex {

// Opens a new file without a name in `folder` for reading and writing (O_TMPFILE), with `mode` under the
// process's umask. Returns -1 where the file system or the system does not support it.
int OpenUnnamedFile(const std::string& folder, mode_t mode);

// Gives the unnamed file open as `fd` the name `path`; fails (false, errno set) when `path` exists.
bool LinkUnnamedFile(int fd, const std::string& path);

// The folder of temporary files: TMPDIR when it names one, else the system's.
std::string TemporaryFolder();

// A file of the temporary folder that no name points to, readable only by its owner: unnamed from the
// start where the file system allows it, else tmpfile()'s. -1 on failure.
int OpenAnonymousTemporaryFile();

}  // namespace varnex
