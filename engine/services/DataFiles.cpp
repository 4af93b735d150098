/*
 * Replaces, removes and sets aside files in the data folder, and reports each change to a single
 * hook. A write goes to a temporary file, is flushed, renamed over the target and followed by a
 * folder flush; that order is what keeps the old content intact until the new content is complete.
 * The hook is shared between threads under a mutex, and the temporary names come from an atomic
 * counter.
 */
#include "engine/services/DataFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace eng::datafiles {
namespace fs = std::filesystem;

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
AfterWrite& hook() {
    static AfterWrite h;
    return h;
}
std::atomic<unsigned> g_tmpCounter{0};

// Writes all of `text` to `path` and flushes it to the disk.
bool writeDurably(const fs::path& path, const std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path.string() + ": cannot be created (" + std::strerror(errno) + ")";
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        // write() may accept only part of the data: if 4 of 10 bytes are taken, the next round
        // starts at offset 4 with 6 left. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The message is built before close(), which could overwrite errno.
            error = path.string() + ": cannot be written (" + std::strerror(errno) + ")";
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Must succeed before the caller renames the file, or a crash could leave the new name
    // pointing at incomplete data.
    if (::fsync(fd) != 0) {
        error = path.string() + ": cannot be flushed (" + std::strerror(errno) + ")";
        ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Best effort: a failure is not reported, as the change in the folder has already been made.
void syncFolder(const fs::path& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

bool writeAtomically(const fs::path& path, const std::string& text, std::string& error, bool notify) {
    // A bare file name has an empty parent, which stands for the current folder.
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && !fs::is_directory(dir)) {
        error = dir.string() + ": cannot be created (" + ec.message() + ")";
        return false;
    }
    // Unique per process and per write: two threads never share a temporary file.
    fs::path tmp = path;
    // Staying in the target's folder keeps the rename within one file system. For process 1234 the
    // first write to a.json uses a.json.tmp-1234-0.
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_tmpCounter.fetch_add(1));
    bool ok = writeDurably(tmp, text, error);
    if (ok) {
        fs::rename(tmp, path, ec);
        if (ec) {
            ok = false;
            error = path.string() + ": cannot be replaced (" + ec.message() + ")";
        }
    }
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    syncFolder(dir);  // the rename itself reaches the disk
    if (notify) notifyWritten(path);
    return true;
}

void setAfterWriteHook(AfterWrite h) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hook() = std::move(h);
}

void notifyWritten(const fs::path& path) {
    // The hook is copied under the lock and called after its release, so it may itself write files
    // or set another hook without deadlocking.
    AfterWrite h;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        h = hook();
    }
    if (h) h(path);
}

// A file that was already absent counts as success, but then nothing is flushed or reported.
bool remove(const fs::path& path) {
    std::error_code ec;
    bool existed = fs::remove(path, ec);
    if (ec) return false;
    if (existed) {
        syncFolder(path.parent_path());
        notifyWritten(path);
    }
    return true;
}

// The result is a phrase for a log line, not a status. If the rename fails, the file stays where
// it was and the hook is not run.
std::string moveAside(const fs::path& path) {
    fs::path aside = path;
    aside += ".corrupt";
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) return "could not be moved aside (" + ec.message() + ")";
    notifyWritten(path);
    return "moved aside as " + aside.string();
}

}  // namespace eng::datafiles
