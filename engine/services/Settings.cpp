/*
 * Keeps typed values in a map, reads them from a JSON file when a store is built and writes the
 * whole map back on save. The static functions share one store, built at first use; its setters
 * mark it dirty, and the timed or quit-time save writes it out. Loading fills a separate map that
 * replaces the store's own only once the whole file has been read. The dirty flag falls only after
 * a successful write, so a failed one can be tried again.
 */
#include "engine/services/Settings.h"


#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/DataFiles.h"

namespace eng {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Shared {
    fs::path dir;
    bool dirSet = false;
    // Null until shared() builds it, and again after setDataDir() or resetShared(); references
    // handed out before that dangle.
    std::unique_ptr<Settings> store;
};
Shared& sharedState() {
    static Shared s;
    return s;
}

struct BadFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

fs::path Settings::dataDir() {
    Shared& s = sharedState();
    if (s.dirSet) return s.dir;
    // Testing the first character makes a variable set to nothing count as unset; otherwise the
    // result would be a relative path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "pretend-play";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/pretend-play";
    return fs::current_path() / "pretend-play-data";
}

void Settings::setDataDir(const fs::path& dir) {
    Shared& s = sharedState();
    s.dir = dir;
    s.dirSet = !dir.empty();
    // Unsaved changes in the old store are dropped here, so call saveShared() first when they
    // matter.
    s.store.reset();
}

Settings& Settings::shared() {
    Shared& s = sharedState();
    if (!s.store) s.store = std::make_unique<Settings>(dataDir());
    return *s.store;
}

bool Settings::saveShared(std::string* error) {
    Shared& s = sharedState();
    if (!s.store || !s.store->hasUnsavedChanges()) return true;
    return s.store->save(error);
}

bool Settings::saveSharedIfDue(std::chrono::steady_clock::time_point now) {
    Shared& s = sharedState();
    if (!s.store || !s.store->hasUnsavedChanges()) return true;
    std::chrono::duration<double> age = now - s.store->dirtySince_;
    // With changes at 0.0 s and 0.2 s, a call at 0.25 s waits and one at 0.31 s writes both. A
    // failed save keeps the old start time, so each later call tries again.
    if (age.count() < kSaveDelay) return true;
    return s.store->save();
}

void Settings::markDirty() {
    // Only the change that turns the store dirty sets the clock; restarting it each time would let
    // a steady run of changes put the save off for good.
    if (!dirty_) dirtySince_ = std::chrono::steady_clock::now();
    dirty_ = true;
}

void Settings::resetShared() { sharedState().store.reset(); }

Settings::Settings(fs::path dir) : dir_(std::move(dir)) { load(); }

void Settings::load() {
    const fs::path path = file();
    std::error_code ec;
    // An error from the check itself does not count as absence: it falls through, so a file that
    // cannot be examined is reported rather than taken for a first start.
    if (!fs::exists(path, ec) && !ec) return;  // first start: defaults, nothing to report
    try {
        if (!fs::is_regular_file(path, ec)) throw BadFile("not a file");
        std::ifstream in(path, std::ios::binary);
        if (!in) throw BadFile(std::string("cannot be opened: ") + std::strerror(errno));
        std::stringstream ss;
        ss << in.rdbuf();
        Json j;
        try {
            j = Json::parse(ss.str());
        } catch (const Json::parse_error& e) {
            throw BadFile(std::string("not valid JSON: ") + e.what());
        }
        if (!j.is_object()) throw BadFile("expected an object");
        std::map<std::string, Value> values;
        // A value of the wrong kind is dropped alone: one bad entry must not cost the others
        // (the privacy answer, the gate, the sound choices).
        std::vector<std::string> dropped;
        // `read` stores a good value and returns null, or returns what it expected. A missing
        // section is fine, but one that is not an object condemns the whole file. A key present in
        // two sections keeps the value of the section read later.
        auto section = [&](const char* name, auto&& read) {
            auto it = j.find(name);
            if (it == j.end()) return;
            if (!it->is_object()) throw BadFile(std::string(name) + ": expected an object of values by key");
            for (auto e = it->begin(); e != it->end(); ++e) {
                std::string field = std::string(name) + "." + e.key();
                if (const char* expected = read(e.key(), e.value())) dropped.push_back(field + " (" + expected + ")");
            }
        };
        section("ints", [&](const std::string& key, const Json& v) -> const char* {
            // The kind is tested first because get() throws on a string, and that exception is not
            // a BadFile. Reading as long long lets 3000000000 be refused instead of cut down to an
            // int.
            if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<int>::min() ||
                v.get<long long>() > std::numeric_limits<int>::max())
                return "expected a whole number";
            values[key] = static_cast<int>(v.get<long long>());
            return nullptr;
        });
        section("floats", [&](const std::string& key, const Json& v) -> const char* {
            if (!v.is_number()) return "expected a number";
            values[key] = v.get<float>();
            return nullptr;
        });
        section("strings", [&](const std::string& key, const Json& v) -> const char* {
            if (!v.is_string()) return "expected a string";
            values[key] = v.get<std::string>();
            return nullptr;
        });
        if (!dropped.empty()) {
            // The damaged file is kept for a look later (a copy: the readable values stay in the
            // file until the fresh one, written soon, replaces it).
            fs::path aside = path;
            aside += ".corrupt";
            std::error_code cp;
            fs::copy_file(path, aside, fs::copy_options::overwrite_existing, cp);
            std::string where = cp ? "could not be copied aside (" + cp.message() + ")" : "copied aside as " + aside.string();
            for (const std::string& d : dropped)
                Log::warning("settings: " + path.string() + ": " + d + "; that value is dropped, the others are kept; " + where);
            // Without this the store would look clean, and the damaged file would stay until some
            // setting changed.
            markDirty();
        }
        values_ = std::move(values);
    } catch (const BadFile& e) {
        // Keep the bad file for a look later; the game goes on with defaults and its next save
        // writes a fresh file in its place.
        std::string where = datafiles::moveAside(path);
        Log::warning("settings: " + path.string() + " is unreadable (" + e.what() + "); " + where + "; starting with defaults");
        // The store stays clean here, so a fresh file is written only after a later change or a
        // direct save().
        values_.clear();
    }
}

int Settings::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // The kind must match exactly: after setFloat("Volume", 1.f), getInt("Volume", 7) gives 7.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

float Settings::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string Settings::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

void Settings::setInt(const std::string& key, int value) {
    // Assigning replaces the kind along with the value, and the store turns dirty even when the
    // value is the same.
    values_[key] = value;
    markDirty();
}
void Settings::setFloat(const std::string& key, float value) {
    values_[key] = value;
    markDirty();
}
void Settings::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    markDirty();
}
bool Settings::hasKey(const std::string& key) const { return values_.count(key) > 0; }
void Settings::deleteKey(const std::string& key) {
    if (values_.erase(key)) markDirty();
}
void Settings::deleteAll() {
    // Has to come before the clear, since emptiness decides whether there is anything to write.
    if (!values_.empty()) markDirty();
    values_.clear();
}

Json Settings::toJson() const {
    Json out = Json::object();
    for (auto& entry : values_) {
        const std::string& key = entry.first;  // clang 14 cannot capture structured bindings
        std::visit([&](const auto& x) { out[key] = x; }, entry.second);
    }
    return out;
}

bool Settings::save(std::string* error) {
    Json ints = Json::object(), floats = Json::object(), strings = Json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) ints[k] = *i;
        else if (auto* f = std::get_if<float>(&v)) floats[k] = *f;
        else strings[k] = std::get<std::string>(v);
    }
    Json j = {{"format", 1}, {"ints", ints}, {"floats", floats}, {"strings", strings}};
    std::string text = j.dump(2) + "\n";

    std::string err;
    if (!datafiles::writeAtomically(file(), text, err)) {
        if (err != lastSaveError_) Log::warning("settings: not saved: " + err);
        lastSaveError_ = err;
        if (error) *error = err;
        return false;
    }
    dirty_ = false;
    // Forgotten on success, so that the same failure is logged again if it comes back.
    lastSaveError_.clear();
    return true;
}

}  // namespace eng
