#include "base/processors.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace varnex {

namespace {

std::atomic<int> PerSave = 0;

}  // namespace

int UsableProcessors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int ProcessorsPerSave()
{
    const int count = PerSave;
    return count > 0 ? count : UsableProcessors();
}

void SetProcessorsPerSave(int count) { PerSave = std::max(count, 0); }

}  // namespace varnex
