#pragma once

namespace varnex {

// Processors this process may run on: a CPU set or affinity mask can allow fewer than the machine has.
// At least 1. A save that is given no count of threads keeps this many busy.
int UsableProcessors();

}  // namespace varnex
