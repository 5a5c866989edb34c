#include "program/processor_share.h"

#include <algorithm>

namespace tablinor {

int SaveThreadsPerJob(int usable, int jobs) { return std::max(1, usable / std::max(jobs, 1)); }

}  // namespace tablinor
