#pragma once
// The game run as a child process of a test, headless: started with its arguments, its output in a
// log file, waited for (or killed) like a phone's system would.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace childgame {

// The executable sits next to the test programs.
inline std::filesystem::path executable() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pretend-play";
}

// Starts the game headless with `args`; its output goes to `log`.
inline pid_t start(const std::vector<std::string>& args, const std::filesystem::path& log) {
    std::vector<std::string> all{executable().string(), "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string logPath = log.string();
    pid_t pid = ::fork();
    if (pid == 0) {
        FILE* out = std::freopen(logPath.c_str(), "w", stdout);
        if (out) ::dup2(::fileno(stdout), 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Its exit status, or 128 + the signal that ended it.
inline int finish(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace childgame
