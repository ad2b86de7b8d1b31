// scratch_files.h — the files that exist only while the program writes them (the temporaries of the
// atomic writers, the scratch files handed out by name): a table the abort routine can walk from a
// signal handler to remove them before the program ends.
#pragma once
#include <string_view>

namespace zoral {

// Enters a file's path; false when the path is too long or the table is full (the file is then left
// to the writers' own clean-up of stale temporaries). Any thread may call it.
bool scratch_register(std::string_view path);
// Forgets the path once the file has been renamed into place or removed.
void scratch_unregister(std::string_view path);
// Removes every file entered and not yet forgotten. Async-signal-safe: only unlink(2) on the
// preformatted paths, no allocation and no lock.
void scratch_remove_all() noexcept;

}  // namespace zoral
