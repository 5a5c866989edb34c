#pragma once

namespace varnex {

// Processors this process may run on: a CPU set or affinity mask can allow fewer than the machine has.
// At least 1.
int UsableProcessors();

// Processors one save may keep busy with its own threads: the usable ones, unless a caller that runs
// several saves at once shares them out. Saves write the same bytes whatever this is.
int ProcessorsPerSave();
// 0 gives every save all the usable processors again.
void SetProcessorsPerSave(int count);

}  // namespace varnex
