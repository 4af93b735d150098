#pragma once
// The scenes' kept state: one JSON file per scene in the data folder's "rooms" folder
// (rooms/Home.json), so a scene can come back as it was left, across visits and launches. What a
// scene keeps, and when, is the game's business; this store only keeps the files safe.
//
// File: {"format": 1, "scene": "Home", "state": {...}}.
// - Written through datafiles::writeAtomically (temporary file, flush, rename), on a writer thread
//   of its own (write(): the frame that asks never waits for the disk; the newest state of a scene
//   replaces one still waiting) or at once (writeNow(): going to the background, quitting).
// - A file that cannot be read or makes no sense is moved aside as FILE.corrupt with one warning;
//   the scene then starts as authored and its next save writes a fresh file.
// - A file of a newer format (a later version of the game wrote it) is left as it is: one log line,
//   the scene starts as authored, and this run never overwrites or removes it.
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class SceneStateStore {
public:
    static constexpr int kFormat = 1;
    static constexpr const char* kFolder = "rooms";

    enum class Found { Nothing, State, Damaged, Newer };

    // Keeps its files in `dir` (created at the first write).
    explicit SceneStateStore(std::filesystem::path dir);
    ~SceneStateStore();  // waits for the writes still queued
    SceneStateStore(const SceneStateStore&) = delete;
    SceneStateStore& operator=(const SceneStateStore&) = delete;

    // The game's store, in Settings::dataDir()/rooms; made again when the data folder changes.
    static SceneStateStore& shared();
    // Finishes the shared store's writes and forgets it (tests; a changed data folder).
    static void resetShared();

    // The state last kept for `scene` (the newest one asked to be written, else the file's).
    Found read(const std::string& scene, nlohmann::json& state);
    // Keeps `state` for `scene`: written on the writer thread soon. Refused (false) for a scene whose
    // file is of a newer format.
    bool write(const std::string& scene, nlohmann::json state);
    // The same without a copy: the state is shared with the caller, who must not change it.
    bool write(const std::string& scene, std::shared_ptr<const nlohmann::json> state);
    // The same, written before it returns (with the writes still queued). False with `error` set.
    bool writeNow(const std::string& scene, nlohmann::json state, std::string* error = nullptr);
    // Waits until every queued write has reached the disk.
    void flush();
    // Reads and parses every scene's file on the writer thread, so that a scene's first frame
    // finds its state ready (read() waits for it if it is still under way). Damaged and
    // newer-format files are left for read() to report.
    void prefetchAll();
    // Forgets a scene's state (its file removed); a newer-format file is left alone.
    void erase(const std::string& scene);
    // Forgets every scene's state.
    void eraseAll();
    // Main thread, once a frame: reports the files the writer thread has written (datafiles hook)
    // and logs its failures.
    void pump();

    std::filesystem::path dir() const { return dir_; }
    std::filesystem::path fileOf(const std::string& scene) const;
    // Scenes whose file this run leaves alone (written by a newer version).
    bool isNewerFile(const std::string& scene) const;

private:
    bool writeFile(const std::string& scene, const nlohmann::json& state, std::string& error);
    std::map<std::string, nlohmann::json> readAhead() const;
    // The writer's work; `untilIdle`: what is queued, here and now, then back (no threads: the browser).
    void workerLoop(bool untilIdle = false);
    void runHereWithoutWorker();
    void startWorker();

    std::filesystem::path dir_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    using Shared = std::shared_ptr<const nlohmann::json>;
    std::map<std::string, Shared> latest_;  // the newest state of each scene, written or not
    std::map<std::string, Shared> queue_;   // waiting for the writer, by scene
    std::set<std::string> newer_;
    std::set<std::string> erased_;                  // forgotten: the file is gone, nothing to read
    std::vector<std::filesystem::path> written_;    // for pump()
    std::vector<std::string> warnings_;             // the writer's, logged by pump() on the main thread
    std::string lastError_;                         // of the writer's last failure (logged once)
    std::string flushError_;                        // a failure since the last flush()
    std::map<std::string, nlohmann::json> prefetched_;  // states read ahead from the files
    bool busy_ = false, stopping_ = false, prefetchPending_ = false;
    std::thread worker_;
};

}  // namespace eng
