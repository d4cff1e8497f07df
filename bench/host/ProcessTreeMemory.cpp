/*
 * Sums the memory of a process tree by reading Linux's /proc. One snapshot of parent links is
 * taken first, the descendants of the root are gathered from it, and then the PSS of each is read
 * and written to the JSON. Processes started after the snapshot are not counted.
 */
#include "host/ProcessTreeMemory.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace Velmora::Bench {

namespace {

struct ProcessInfo {
    pid_t Parent = 0;
    std::string Name;
};

std::map<pid_t, ProcessInfo> AllProcesses() {
    std::map<pid_t, ProcessInfo> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the directory listing and this read; it is then left out.
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('(');
        // The name stands in parentheses and may itself contain spaces or parentheses, so the last
        // one closes it. In "12 (a) b) S 1" the name is "a) b", and reading resumes at "S", two
        // characters on.
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        processes[std::stoi(name)] = {parent, line.substr(open + 1, close - open - 1)};
    }
    return processes;
}

long PssKiB(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (rollup >> key) {
        if (key == "Pss:") {
            rollup >> value;
            return value;
        }
        rollup.ignore(1 << 16, '\n');
    }
    // Reached when the file cannot be opened or has no Pss line; the process then adds nothing to
    // the total.
    return 0;
}

}  // namespace

std::string ProcessTreeMemoryJson(pid_t root) {
    const auto processes = AllProcesses();
    std::vector<pid_t> tree{root};
    // The list grows while it is walked, so children appended here get their own children looked
    // up in turn. Indexing stays valid when push_back reallocates, where iterators would not.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, info] : processes) {
            if (info.Parent == tree[i]) tree.push_back(pid);
        }
    }
    long total = 0;
    std::ostringstream list;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const long pss = PssKiB(tree[i]);
        total += pss;
        const auto found = processes.find(tree[i]);
        list << (i ? "," : "") << "{\"pid\":" << tree[i] << ",\"name\":\""
             << (found != processes.end() ? found->second.Name : "?") << "\",\"pssKiB\":" << pss
             << '}';
    }
    return "{\"totalKiB\":" + std::to_string(total) + ",\"processes\":[" + list.str() + "]}";
}

}  // namespace Velmora::Bench
