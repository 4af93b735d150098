#pragma once
// Debug log with levels. Lines are kept in memory (for the state dump) and echoed to stderr when
// echo is on. Game code writes debug lines freely; they carry no behaviour.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void write(LogLevel level, std::string_view text);
    static void debug(std::string_view t) { write(LogLevel::Debug, t); }
    static void info(std::string_view t) { write(LogLevel::Info, t); }
    static void warning(std::string_view t) { write(LogLevel::Warning, t); }
    static void error(std::string_view t) { write(LogLevel::Error, t); }

    // Lines kept so far (oldest first), each prefixed by its level when not Debug.
    static const std::vector<std::string>& lines();
    static void clear();
    // Minimum level echoed to stderr (default Info; Debug lines are kept but not echoed).
    static void setEchoLevel(LogLevel level);
    // At most this many lines are kept; older ones are dropped (default 5000).
    static void setCapacity(size_t n);
    static bool contains(std::string_view needle);
};

}  // namespace eng
