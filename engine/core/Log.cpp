/*
 * Stores prefixed log lines in one shared list and echoes those at or above a threshold to stderr.
 * Storing doesn't depend on the threshold, so contains also finds lines that were never printed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <deque>

namespace eng {
namespace {
struct State {
    std::vector<std::string> lines;
    LogLevel echo = LogLevel::Info;
    size_t capacity = 5000;
};
State& st() {
    static State s;
    return s;
}
const char* prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "";
        case LogLevel::Info: return "info: ";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    State& s = st();
    std::string line = std::string(prefix(level)) + std::string(text);
    if (level >= s.echo) std::fprintf(stderr, "%s\n", line.c_str());
    // Trims in batches so that the costly front erase is rare: at 5000 lines the oldest 501 go,
    // leaving 4499 before the push.
    if (s.lines.size() >= s.capacity) s.lines.erase(s.lines.begin(), s.lines.begin() + s.capacity / 10 + 1);
    s.lines.push_back(std::move(line));
}
const std::vector<std::string>& Log::lines() { return st().lines; }
void Log::clear() { st().lines.clear(); }
void Log::setEchoLevel(LogLevel level) { st().echo = level; }
// Zero becomes 1, since the trim erases at least one line and would otherwise run on an empty
// list.
void Log::setCapacity(size_t n) { st().capacity = n ? n : 1; }
// Matches against the stored text, level prefix included.
bool Log::contains(std::string_view needle) {
    for (auto& l : st().lines)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace eng
