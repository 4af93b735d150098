/*
 * Serves assets from one process-wide cache keyed by kind and name, filled on demand by the loader
 * registered for the kind. While a loader runs, a recording collects what it loads in turn, and
 * that list is stored beside the asset. A later cache hit replays the list to the recordings then
 * alive, so they see the same uses as if the loader had run again.
 */
#include "engine/scene/Assets.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace eng {
namespace {
struct State {
    std::map<std::string, Assets::KindLoader> loaders;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    // What each cached asset loaded while it was being made.
    std::map<std::pair<std::string, std::string>, std::vector<AssetUse>> needs;
    std::filesystem::path root;
    bool rootSet = false;
};
// Built on first use, so loaders can register from other files' static initialisers whatever their
// order.
State& st() {
    static State s;
    return s;
}

thread_local std::vector<Assets::Recording*> t_recordings;

// One level of `needs` is enough: nested loads were noted to every recording alive, so a stored
// list already holds the needs of its needs. If template A loaded B and B loaded sprite c, a hit
// on A notes A, c and B.
void noteUse(const std::pair<std::string, std::string>& key) {
    if (t_recordings.empty()) return;
    AssetUse u{key.first, key.second};
    auto it = st().needs.find(key);
    for (Assets::Recording* r : t_recordings) {
        r->note(u);
        if (it != st().needs.end())
            for (const AssetUse& n : it->second) r->note(n);
    }
}
}  // namespace

Assets::Recording::Recording() { t_recordings.push_back(this); }
// Removed by value, so recordings need not end in reverse order.
Assets::Recording::~Recording() { std::erase(t_recordings, this); }
void Assets::Recording::note(const AssetUse& u) {
    // Lists stay short (a scene refers to tens of assets): a linear check keeps the order.
    for (const AssetUse& have : uses_)
        if (have == u) return;
    uses_.push_back(u);
}

void Assets::registerKind(const std::string& kind, KindLoader loader) { st().loaders[kind] = std::move(loader); }
bool Assets::hasKind(const std::string& kind) { return st().loaders.count(kind) > 0; }

std::shared_ptr<void> Assets::load(const std::string& kind, const std::string& name, std::string* error) {
    State& s = st();
    auto key = std::make_pair(kind, name);
    // Looked up before the name is checked, so an asset stored with put() is found even under a
    // name safeName() would reject.
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        noteUse(key);
        return it->second;
    }
    std::string err;
    std::shared_ptr<void> made;
    std::vector<AssetUse> needed;
    if (!safeName(name, err)) {
        // rejected before any file is touched
    } else if (auto lit = s.loaders.find(kind); lit == s.loaders.end()) {
        err = "no loader for assets of kind \"" + kind + "\"";
    } else {
        Recording inner;
        made = lit->second(name, err);
        if (!made && err.empty()) err = kind + " \"" + name + "\" could not be loaded";
        needed = inner.uses();
    }
    // A failure is neither cached nor noted, so the next load runs the loader again.
    if (!made) {
        if (error) *error = err;
        return nullptr;
    }
    s.cache[key] = made;
    if (!needed.empty()) s.needs[key] = std::move(needed);
    noteUse(key);
    return made;
}

void Assets::put(const std::string& kind, const std::string& name, std::shared_ptr<void> asset) {
    st().cache[{kind, name}] = std::move(asset);
    // The list belonged to the asset replaced; kept, it would be reported for the new one.
    st().needs.erase({kind, name});
}

void Assets::clearCache() {
    st().cache.clear();
    st().needs.clear();
}

std::filesystem::path Assets::contentRoot() {
    State& s = st();
    if (!s.rootSet) {
        if (const char* env = std::getenv("PP_CONTENT_DIR"); env && *env)
            s.root = env;
        else
            s.root = std::filesystem::path(PP_SOURCE_DIR) / "content";
        s.rootSet = true;
    }
    return s.root;
}

// Cached assets may come from the old folder, so they go, and those stored with put() go with
// them.
void Assets::setContentRoot(const std::filesystem::path& root) {
    st().root = root;
    st().rootSet = true;
    clearCache();
}

bool Assets::safeName(const std::string& name, std::string& error) {
    if (name.empty()) {
        error = "an empty asset name";
        return false;
    }
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '/' ||
        name.find(':') != std::string::npos) {
        error = "asset name \"" + name + "\" must be a name inside content/ (no absolute paths)";
        return false;
    }
    // Needs its own check: getline yields no empty last part for "room/", while "a//b" does give
    // one and fails below.
    if (name.back() == '/') {
        error = "asset name \"" + name + "\" must name a file inside content/ (it ends with \"/\")";
        return false;
    }
    std::stringstream ss(name);
    std::string part;
    while (std::getline(ss, part, '/')) {
        if (part == ".." || part == "." || part.empty()) {
            error = "asset name \"" + name + "\" must stay inside content/ (no \"..\")";
            return false;
        }
    }
    return true;
}

std::filesystem::path Assets::resolve(const std::string& sub, const std::string& name, const std::string& ext, std::string& error) {
    if (!safeName(name, error)) return {};
    return contentRoot() / sub / (name + ext);
}

bool Assets::readText(const std::filesystem::path& p, std::string& out, std::string& error) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = p.string() + ": cannot be opened";
        return false;
    }
    std::ostringstream ss;
    // An empty file sets the stream's fail bit here, but still gives an empty text and true.
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace eng
