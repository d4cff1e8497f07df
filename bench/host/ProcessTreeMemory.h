#pragma once

#include <sys/types.h>
#include <string>

namespace Velmora::Bench {

// The proportional set size (PSS) of a process and all its descendants, as JSON:
// {"totalKiB": n, "processes": [{"pid": p, "name": "...", "pssKiB": n}, ...]}.
std::string ProcessTreeMemoryJson(pid_t root);

}  // namespace Velmora::Bench
