#pragma once

namespace tablinor {

// Threads each save may keep busy when `jobs` conversions run at once on `usable` processors: a share of
// them, at least one, so that the saves' own threads do not crowd the other jobs.
int SaveThreadsPerJob(int usable, int jobs);

}  // namespace tablinor
