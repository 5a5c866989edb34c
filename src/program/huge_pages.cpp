#include "program/huge_pages.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace tablinor {

namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kHugeHeap[] = "glibc.malloc.hugetlb=1";
// Set beside the tunables, so that the program started again knows they are its own.
constexpr char kRestarted[] = "VARNEX_HUGE_PAGES_RESTART";

std::string ReadSetting(const char* path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ForgetRestart()
{
    unsetenv(kTunables);
    unsetenv(kRestarted);
}

}  // namespace

bool WantsHugePageRestart(const char* tunables, std::string_view enabledSetting)
{
    return tunables == nullptr && enabledSetting.find("[madvise]") != std::string_view::npos;
}

void RestartWithHugePages(char** argv)
{
    const char* tunables = std::getenv(kTunables);
    if (std::getenv(kRestarted)) {
        if (tunables && std::strcmp(tunables, kHugeHeap) == 0) ForgetRestart();
        else unsetenv(kRestarted);
        return;
    }
    if (!WantsHugePageRestart(tunables, ReadSetting("/sys/kernel/mm/transparent_hugepage/enabled"))) return;
    setenv(kTunables, kHugeHeap, 1);
    setenv(kRestarted, "1", 1);
    execv("/proc/self/exe", argv);
    ForgetRestart();  // the program goes on as it is
}

}  // namespace tablinor
