// stop_file.h — the user's way to end a long optimisation from outside: a file named "STOP" in the
// working directory.
#pragma once

namespace zoral {

bool stop_file_exists();

}  // namespace zoral
