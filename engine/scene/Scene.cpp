#include "engine/scene/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace eng {

namespace {
// A scene built aside, with what it refers to and its preparation.
struct Built {
    std::unique_ptr<Scene> scene;
    std::vector<AssetUse> assets;
    std::unique_ptr<ScenePreparation> prep;
    bool prepDone = true;
};
struct Pending {
    std::string name;
    std::shared_ptr<AsyncLoad> async;  // null: synchronous
    bool isBuilt = false;
    Built built;
};
struct Preload {
    std::string name;
    int framesToWait = 1;  // the frame that asks is drawn first (a loading screen's first frame)
    bool isBuilt = false;
    Built built;
};
struct State {
    std::vector<std::string> buildList;
    SceneManager::Loader loader;
    SceneManager::FailureHandler onFailure;
    SceneManager::Preparer preparer;
    std::vector<Pending> pending;
    std::unique_ptr<Preload> preload;
    // The preparation of a scene already shown: finished before its first frame is drawn.
    std::unique_ptr<ScenePreparation> shownPrep;
    bool shownPending = false;  // its first frame's pictures are still to be made
    uint64_t activations = 0;
};
State& st() {
    static State s;
    return s;
}

bool build(const std::string& name, Built& out, std::string& error) {
    State& s = st();
    auto scene = std::make_unique<Scene>(name, SceneManager::buildIndexOf(name));
    if (!s.loader) {
        error = "no scene loader is set";
        return false;
    }
    Assets::Recording rec;
    if (!s.loader(name, *scene, error)) return false;
    out.assets = rec.uses();
    out.scene = std::move(scene);
    if (s.preparer) out.prep = s.preparer(*out.scene, out.assets);
    out.prepDone = !out.prep;
    return true;
}

// The scene `name`: the one preloaded, or built now.
bool takeOrBuild(const std::string& name, Built& out, std::string& error) {
    State& s = st();
    if (s.preload && s.preload->name == name && s.preload->isBuilt) {
        out = std::move(s.preload->built);
        s.preload.reset();
        return true;
    }
    return build(name, out, error);
}

void activate(Built&& b) {
    State& s = st();
    s.preload.reset();  // a preload is for the scene that comes next: this one, or none
    LoadedScenes::replaceActive(std::move(b.scene));
    Input::forgetBackKey();  // the back press that left the scene before is not the new one's
    ++s.activations;
    s.shownPrep.reset();  // the scene before's, if it was still going
    if (b.prep && !b.prepDone) {
        s.shownPrep = std::move(b.prep);
        s.shownPending = true;
    }
}

// The scene just shown gets what its first frame draws; the rest comes over the next frames.
void finishShown() {
    State& s = st();
    if (s.shownPrep && s.shownPending && s.shownPrep->finishFirstFrame()) s.shownPrep.reset();
    s.shownPending = false;
}

void reportFailure(const std::string& name, const std::string& error) {
    Log::error("scene \"" + name + "\" failed to load: " + error);
    if (st().onFailure) st().onFailure(name, error);
}

void stepPrep(Built& b) {
    if (!b.prepDone) b.prepDone = b.prep->step();
}
}  // namespace

void SceneManager::setBuildList(std::vector<std::string> names) { st().buildList = std::move(names); }
const std::vector<std::string>& SceneManager::buildList() { return st().buildList; }
int SceneManager::buildIndexOf(const std::string& name) {
    auto& b = st().buildList;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] == name) return static_cast<int>(i);
    return -1;
}
void SceneManager::setLoader(Loader loader) { st().loader = std::move(loader); }
void SceneManager::setFailureHandler(FailureHandler h) { st().onFailure = std::move(h); }
void SceneManager::setPreparer(Preparer p) { st().preparer = std::move(p); }

static std::string nameOfIndex(int index) {
    auto& b = st().buildList;
    if (index < 0 || index >= static_cast<int>(b.size())) {
        std::string name = "#";
        name += std::to_string(index);
        return name;
    }
    return b[static_cast<size_t>(index)];
}

void SceneManager::loadScene(const std::string& name) { st().pending.push_back({name, nullptr}); }
void SceneManager::loadScene(int buildIndex) { loadScene(nameOfIndex(buildIndex)); }

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncLoad>();
    op->sceneName = name;
    st().pending.push_back({name, op});
    return op;
}
std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) { return loadSceneAsync(nameOfIndex(buildIndex)); }

bool SceneManager::loadNow(const std::string& name, std::string* errorOut) {
    std::string error;
    Built b;
    if (!takeOrBuild(name, b, error)) {
        if (errorOut) *errorOut = error;
        reportFailure(name, error);
        return false;
    }
    activate(std::move(b));  // its preparation goes on until the first frame is drawn
    return true;
}

void SceneManager::preload(const std::string& name) {
    State& s = st();
    if (s.preload && s.preload->name == name) return;
    s.preload = std::make_unique<Preload>();
    s.preload->name = name;
}

bool SceneManager::preloaded(const std::string& name, bool* ready) {
    State& s = st();
    bool held = s.preload && s.preload->name == name && s.preload->isBuilt;
    if (ready) *ready = held && s.preload->built.prepDone;
    return held;
}

Scene* SceneManager::activeScene() { return LoadedScenes::active(); }
Scene& SceneManager::persistentScene() { return LoadedScenes::persistent(); }
void SceneManager::dontDestroyOnLoad(GameObject* obj) { LoadedScenes::keep(obj); }
void SceneManager::forEachLoadedRoot(const std::function<void(GameObject&)>& f) { LoadedScenes::forEachRoot(f); }

uint64_t SceneManager::activations() { return st().activations; }

bool SceneManager::loadPending() {
    for (auto& p : st().pending)
        if (!p.async || (p.isBuilt && p.built.prepDone && p.async->allowSceneActivation)) return true;
    return false;
}

void SceneManager::stepPreparations() {
    State& s = st();
    if (!s.pending.empty() && s.pending.front().async && s.pending.front().isBuilt) {
        Pending& p = s.pending.front();
        stepPrep(p.built);
        if (p.built.prep) p.async->progress = 0.5f + 0.4f * (p.built.prepDone ? 1.f : p.built.prep->progress());
    }
    if (s.preload && s.preload->isBuilt) stepPrep(s.preload->built);
    if (s.shownPrep && !s.shownPending && s.shownPrep->step()) s.shownPrep.reset();
}

void SceneManager::processPending() {
    State& s = st();
    struct FinishShown {
        ~FinishShown() { finishShown(); }
    } finishing;
    // A preload asked for is built here, at the end of the frame after the one that asked.
    if (s.preload && !s.preload->isBuilt && s.preload->framesToWait-- <= 0) {
        std::string error;
        Built b;
        if (build(s.preload->name, b, error)) {
            s.preload->built = std::move(b);
            s.preload->isBuilt = true;
        } else {
            // Reported by the load that follows, if it comes.
            Log::debug("preload of scene \"" + s.preload->name + "\" skipped: " + error);
            s.preload.reset();
        }
    }
    if (s.pending.empty()) return;
    // A synchronous load wins over everything queued before it (single mode: last one counts).
    for (size_t i = 0; i < s.pending.size(); ++i) {
        Pending& p = s.pending[i];
        if (p.async) continue;
        std::string name = p.name;
        s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<long>(i) + 1);
        std::string error;
        Built b;
        if (!takeOrBuild(name, b, error)) {
            reportFailure(name, error);
            return;
        }
        activate(std::move(b));
        return;
    }
    // Asynchronous: build on the first frame, prepare over the next ones, then activate.
    Pending& p = s.pending.front();
    if (!p.isBuilt) {
        p.async->progress = 0.5f;
        std::string error;
        if (!takeOrBuild(p.name, p.built, error)) {
            p.async->failed = true;
            p.async->isDone = true;
            std::string name = p.name;
            s.pending.erase(s.pending.begin());
            reportFailure(name, error);
            return;
        }
        p.isBuilt = true;
        if (p.built.prepDone) p.async->progress = 0.9f;
        return;
    }
    if (!p.built.prepDone) return;
    p.async->progress = 0.9f;
    if (!p.async->allowSceneActivation) return;
    auto op = p.async;
    Built b = std::move(p.built);
    s.pending.erase(s.pending.begin());
    activate(std::move(b));
    op->progress = 1.0f;
    op->isDone = true;
}

void SceneManager::resetAll() {
    State& s = st();
    s.pending.clear();
    s.preload.reset();
    s.shownPrep.reset();
    s.shownPending = false;
    LoadedScenes::reset();
}

namespace {
// Scene loading's share of the frame: the loads pending at its end. Each engine starts and ends
// with no scene loaded.
class SceneLoading final : public EngineSystem {
public:
    SceneLoading() { SceneManager::resetAll(); }
    void run(FramePhase, float) override {
        SceneManager::stepPreparations();
        if (SceneManager::loadPending())
            if (Engine* e = Engine::current()) e->notifySceneUnloading();
        SceneManager::processPending();
    }
    void shutdown() override { SceneManager::resetAll(); }
};
}  // namespace

ENG_REGISTER_SYSTEM(SceneLoading, FramePhase::SceneLoads);

}  // namespace eng
