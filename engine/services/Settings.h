#pragma once
// The settings store: integers, floats and strings by key, kept in settings.json in the user's data
// folder ($XDG_DATA_HOME/pretend-play, or ~/.local/share/pretend-play; --data-dir overrides it).
//
// - Absent keys read 0, 0.0 or "" (or the default given). A key holds one value of one kind; a
//   read of another kind gets the default (a float key does not read as an int).
// - save() writes a temporary file beside settings.json and renames it over the old one, so a
//   crash never leaves a half-written file. The game's store is saved on save(), soon after a
//   change (saveSharedIfDue(), run at the end of every frame: changes made together are written
//   together, at most kSaveDelay seconds of wall-clock time after the first of them), when the
//   game goes to the background, and when the app quits (saveShared()). A phone may kill a game
//   in the background without warning, so a choice must not wait for the quit.
// - A file that cannot be read or makes no sense is moved aside as settings.json.corrupt, one log
//   line names it, and the store starts with defaults; later saves write a fresh settings.json.
//   A file that reads but holds a value of the wrong kind keeps every other value: that value is
//   dropped with a warning naming it and the file, the file is copied aside as
//   settings.json.corrupt, and a fresh file is written soon.
//
// File: {"format": 1, "ints": {"Volume": 1}, "floats": {"CameraSize": 5.4}, "strings": {...}}
// (kinds are kept apart so 1 and 1.0 never get mixed up).
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace eng {

class Settings {
public:
    static constexpr const char* kFileName = "settings.json";

    // The data folder: the one set with setDataDir(), else the user's default.
    static std::filesystem::path dataDir();
    // Moves the game's store to another folder (the next shared() reads from there); an empty
    // path goes back to the user's default folder.
    static void setDataDir(const std::filesystem::path& dir);
    // The game's store, loaded from dataDir() on first use.
    static Settings& shared();
    // Saves the game's store if it has unsaved changes (at quit). True when nothing failed.
    static bool saveShared(std::string* error = nullptr);
    // Saves the game's store once its oldest unsaved change is kSaveDelay old (wall clock, not
    // game time: the game may be paused). True when nothing was due or the save worked.
    static constexpr double kSaveDelay = 0.3;
    static bool saveSharedIfDue(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Forgets the game's store without saving (tests: the next shared() reads the file again).
    static void resetShared();

    // Loads dir/settings.json (nothing is created until the first save).
    explicit Settings(std::filesystem::path dir);

    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes the file (temporary file, then rename). False with `error` set on failure. A failure is
    // logged once: the same failure again (a read-only folder, save after save) stays quiet.
    bool save(std::string* error = nullptr);
    bool hasUnsavedChanges() const { return dirty_; }
    std::filesystem::path file() const { return dir_ / kFileName; }
    // The values by key, ints and floats as JSON numbers (the state dump's "settings").
    nlohmann::json toJson() const;

private:
    using Value = std::variant<int, float, std::string>;
    void load();
    void markDirty();

    std::filesystem::path dir_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point dirtySince_{};
    std::string lastSaveError_;
};

}  // namespace eng
