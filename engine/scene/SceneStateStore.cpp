/*
 * Keeps one JSON document per scene on disk, with maps in memory between the callers and the
 * files. write() records the newest state in latest_ and queue_, the worker takes entries from
 * queue_ and writes them, and read() asks memory before it turns to the file. mutex_ guards the
 * maps and flags both sides share; wake_ tells the worker there is work, idle_ tells waiting
 * callers it is done. The worker loop leaves written paths and warnings for pump() to report.
 * Where the platform has no worker threads, the same loop runs inside the call that asked for the
 * work.
 */
#include "engine/scene/SceneStateStore.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/services/DataFiles.h"
#include "engine/services/Settings.h"

namespace eng {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// `dir` is remembered beside the store so that shared() can notice a changed data folder.
struct SharedStore {
    fs::path dir;
    std::unique_ptr<SceneStateStore> store;
};
SharedStore& sharedStore() {
    static SharedStore s;
    return s;
}

// Scene names become file names: letters, digits, '-' and '_' as they are, anything else as %XX,
// so no name can reach outside the folder or collide with another.
std::string fileNameOf(const std::string& scene) {
    // "My Room" becomes My%20Room.json: the space is 0x20, so hex[2] and hex[0] follow the percent
    // sign. The loop variable must stay unsigned, since a negative char would index in front of
    // the table. A letter outside ASCII is escaped byte by byte.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : scene) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // A bare % cannot come from another name, because an escape has two digits after it.
    if (out.empty()) out = "%";
    return out + ".json";
}

}  // namespace

SceneStateStore::SceneStateStore(fs::path dir) : dir_(std::move(dir)) {}

// Setting stopping_ does not cut the work short: workerLoop() returns only when queue_ is empty.
// The flag is set under the lock so that the worker cannot miss it between testing its condition
// and going to sleep.
SceneStateStore::~SceneStateStore() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// A reference from an earlier call is dead once the data folder has changed or resetShared() has
// run, so ask again rather than keep it.
SceneStateStore& SceneStateStore::shared() {
    SharedStore& s = sharedStore();
    fs::path want = Settings::dataDir() / kFolder;
    if (!s.store || s.dir != want) {
        s.store.reset();  // finishes the old folder's writes first
        s.dir = want;
        s.store = std::make_unique<SceneStateStore>(want);
    }
    return *s.store;
}

void SceneStateStore::resetShared() {
    SharedStore& s = sharedStore();
    s.store.reset();
    s.dir.clear();
}

fs::path SceneStateStore::fileOf(const std::string& scene) const { return dir_ / fileNameOf(scene); }

// A scene enters newer_ when read() meets its file, so the answer is false until then.
bool SceneStateStore::isNewerFile(const std::string& scene) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return newer_.count(scene) > 0;
}

// `state` is changed only when the result is State; with the other results the caller's value
// stays as it was.
SceneStateStore::Found SceneStateStore::read(const std::string& scene, Json& state) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !prefetchPending_; });
        if (newer_.count(scene)) return Found::Newer;
        if (auto it = latest_.find(scene); it != latest_.end()) {
            state = *it->second;
            return Found::State;
        }
        // An erased scene ends here without a look at the disk, even if its file could not be
        // removed.
        if (erased_.count(scene)) return Found::Nothing;
        if (auto it = prefetched_.find(scene); it != prefetched_.end()) {
            state = std::move(it->second);  // read once: a later read finds the file (or a newer state)
            prefetched_.erase(it);
            return Found::State;
        }
    }
    const fs::path path = fileOf(scene);
    std::error_code ec;
    if (!fs::exists(path, ec)) return Found::Nothing;
    std::string problem;
    Json doc;
    if (!fs::is_regular_file(path, ec)) {
        problem = "not a file";
    } else {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        if (!in) {
            problem = std::string("cannot be opened: ") + std::strerror(errno);
        } else {
            ss << in.rdbuf();
            try {
                doc = Json::parse(ss.str());
            } catch (const Json::parse_error& e) {
                problem = std::string("not valid JSON: ") + e.what();
            }
        }
    }
    if (problem.empty()) {
        // Each test relies on the ones before it: get() on a value of the wrong type would throw.
        // With kFormat at 1, a format of 2 leaves the file in place and bars later writes, 1
        // passes, and 0 counts as damage, just like a missing key.
        if (!doc.is_object()) problem = "expected an object";
        else if (!doc.contains("format") || !doc["format"].is_number_integer()) problem = "\"format\": expected a whole number";
        else if (doc["format"].get<long long>() > kFormat) {
            std::lock_guard<std::mutex> lock(mutex_);
            newer_.insert(scene);
            Log::warning("room state: " + path.string() + " was written by a newer version of the game (format " +
                         std::to_string(doc["format"].get<long long>()) + "); it is left as it is and \"" + scene +
                         "\" starts as authored");
            return Found::Newer;
        } else if (doc["format"].get<long long>() < 1) problem = "\"format\": expected 1";
        else if (!doc.contains("scene") || !doc["scene"].is_string() || doc["scene"].get<std::string>() != scene)
            problem = "\"scene\": expected \"" + scene + "\"";
        else if (!doc.contains("state") || !doc["state"].is_object()) problem = "\"state\": expected an object";
    }
    if (!problem.empty()) {
        std::string where = datafiles::moveAside(path);
        Log::warning("room state: " + path.string() + " is unreadable (" + problem + "); " + where + "; \"" + scene +
                     "\" starts as authored");
        return Found::Damaged;
    }
    state = std::move(doc["state"]);
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller may go on to change `state`, so latest_ gets a copy of its own. Later reads are
    // answered from it without the file.
    latest_[scene] = std::make_shared<const Json>(state);
    return Found::State;
}

bool SceneStateStore::write(const std::string& scene, Json state) {
    return write(scene, std::make_shared<const Json>(std::move(state)));
}

// Both maps hold the same document, and the writer reads it without the lock, which is why nobody
// may change it afterwards. Assigning to queue_ replaces a state still waiting, so several quick
// writes of one scene can end in a single file write.
bool SceneStateStore::write(const std::string& scene, Shared state) {
    if (!state) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (newer_.count(scene)) return false;
        erased_.erase(scene);
        latest_[scene] = state;
        queue_[scene] = std::move(state);
        startWorker();
    }
    wake_.notify_all();
    runHereWithoutWorker();
    return true;
}

// The result comes from flushError_, which the writer sets when a file fails and which is emptied
// here once it has been read.
bool SceneStateStore::writeNow(const std::string& scene, Json state, std::string* error) {
    if (!write(scene, std::move(state))) {
        if (error) *error = fileOf(scene).string() + " is of a newer format; left as it is";
        return false;
    }
    flush();
    std::lock_guard<std::mutex> lock(mutex_);
    if (error) *error = flushError_;
    bool ok = flushError_.empty();
    flushError_.clear();
    return ok;
}

// Raises a flag and returns when there is a worker; workerLoop() then does the reading before it
// takes up queued writes.
void SceneStateStore::prefetchAll() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prefetchPending_ = true;
        startWorker();
    }
    wake_.notify_all();
    runHereWithoutWorker();
}

// An entry leaves queue_ before its file is written, and busy_ covers that gap. Without worker
// threads the work was already done by the call that queued it, so the wait ends at once. Because
// pump() runs at the end, this belongs on the main thread.
void SceneStateStore::flush() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_ && !prefetchPending_; });
    }
    pump();
}

void SceneStateStore::erase(const std::string& scene) {
    // A write still queued would otherwise bring the file back after its removal.
    flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (newer_.count(scene)) return;
        latest_.erase(scene);
        prefetched_.erase(scene);
        erased_.insert(scene);
    }
    datafiles::remove(fileOf(scene));
}

void SceneStateStore::eraseAll() {
    flush();
    std::vector<std::string> known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        latest_.clear();
        prefetched_.clear();
    }
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
        // The scene a file belongs to is written inside it; a newer-format file stays.
        std::ifstream in(p, std::ios::binary);
        // With exceptions off, a file that does not parse gives a discarded value, which is no
        // object. It therefore counts as not newer and is removed, though without a scene name to
        // remember.
        Json doc = Json::parse(in, nullptr, false);
        std::string scene = doc.is_object() && doc.contains("scene") && doc["scene"].is_string() ? doc["scene"].get<std::string>() : "";
        bool newer = doc.is_object() && doc.contains("format") && doc["format"].is_number_integer() &&
                     doc["format"].get<long long>() > kFormat;
        if (newer) continue;
        if (!scene.empty()) known.push_back(scene);
        datafiles::remove(p);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : known) erased_.insert(s);
}

// The lists are swapped out under the lock and reported after it, so a hook may call back into the
// store; mutex_ is not recursive and must not be locked twice by one thread.
void SceneStateStore::pump() {
    std::vector<fs::path> done;
    std::vector<std::string> warnings;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done.swap(written_);
        warnings.swap(warnings_);
    }
    for (auto& w : warnings) Log::warning(w);
    for (auto& p : done) datafiles::notifyWritten(p);
}

// Runs without mutex_, possibly on the worker thread, so it keeps to its arguments and dir_, which
// stays the same after construction.
bool SceneStateStore::writeFile(const std::string& scene, const Json& state, std::string& error) {
    Json doc = {{"format", kFormat}, {"scene", scene}, {"state", state}};
    std::string text;
    try {
        text = doc.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
    } catch (const std::exception& e) {
        error = fileOf(scene).string() + ": " + e.what();
        return false;
    }
    return datafiles::writeAtomically(fileOf(scene), text, error, false);
}

// Both callers hold mutex_, so two of them cannot start a thread at the same time. The thread
// begins with the first write or prefetch; reading alone does not need it.
void SceneStateStore::startWorker() {
    if (!platform::workerThreads()) return;  // the browser: runHereWithoutWorker() does the work
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
}

// Call it without mutex_ held: workerLoop() and pump() each lock it themselves.
void SceneStateStore::runHereWithoutWorker() {
    if (platform::workerThreads()) return;
    workerLoop(true);
    pump();
}

// Every scene file that reads cleanly, by the scene it names (and that names it back).
std::map<std::string, Json> SceneStateStore::readAhead() const {
    std::map<std::string, Json> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
        std::ifstream in(p, std::ios::binary);
        Json doc = Json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc.contains("format") || !doc["format"].is_number_integer() ||
            doc["format"].get<long long>() != kFormat || !doc.contains("scene") || !doc["scene"].is_string() ||
            !doc.contains("state") || !doc["state"].is_object())
            continue;
        std::string scene = doc["scene"].get<std::string>();
        // A file under a name that its scene would not get is skipped, since read() would not look
        // for it there.
        if (fileOf(scene) != p) continue;
        out[scene] = std::move(doc["state"]);
    }
    return out;
}

// Holds the lock except during disk work. With `untilIdle` the first test returns before the wait
// could block, as nobody else would wake it. On stopping, a pending prefetch and the queued writes
// are still finished.
void SceneStateStore::workerLoop(bool untilIdle) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (untilIdle && !prefetchPending_ && queue_.empty()) return;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || prefetchPending_; });
        if (prefetchPending_) {
            lock.unlock();
            auto found = readAhead();
            lock.lock();
            // The lock was open during the reading, so a scene may have been written or erased
            // meanwhile; what its file held is then out of date and is dropped.
            for (auto& [scene, state] : found)
                if (!latest_.count(scene) && !erased_.count(scene)) prefetched_[scene] = std::move(state);
            prefetchPending_ = false;
            idle_.notify_all();
            continue;
        }
        if (queue_.empty()) {
            if (stopping_) return;
            continue;
        }
        auto it = queue_.begin();
        std::string scene = it->first;
        Shared state = std::move(it->second);
        queue_.erase(it);
        busy_ = true;
        // Callers can go on reading and queueing during the disk work. A newer state of the same
        // scene gets a fresh queue entry and is written in a later turn.
        lock.unlock();
        std::string error;
        bool ok = writeFile(scene, *state, error);
        lock.lock();
        busy_ = false;
        if (ok) {
            written_.push_back(fileOf(scene));
            lastError_.clear();
        } else {
            // A full disk that fails each save with the same text is thus warned of once; a
            // successful write clears lastError_, so the next failure is reported again.
            flushError_ = error;
            if (error != lastError_) warnings_.push_back("room state: not saved: " + error);  // logged by pump()
            lastError_ = error;
        }
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace eng
