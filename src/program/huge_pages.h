#pragma once

#include <string_view>

namespace tablinor {

// A large conversion touches a hundred megabytes of fresh memory, and on many machines the page
// faults cost more than the work done in that memory. The C library puts its heap in transparent huge
// pages when its tunables ask for it, and those are read only when a program starts; so a program
// that wants them starts itself again once, at the top of main.

// Whether to start again: the system gives huge pages on request (`enabledSetting` is the content of
// /sys/kernel/mm/transparent_hugepage/enabled) and the environment sets no tunables of its own.
bool WantsHugePageRestart(const char* tunables, std::string_view enabledSetting);

// Starts this program again with its heap in huge pages when WantsHugePageRestart says so, and returns
// when it does not or cannot. In the program started again it takes the setting out of the environment,
// so that the programs it starts in turn do not inherit it.
void RestartWithHugePages(char** argv);

}  // namespace tablinor
