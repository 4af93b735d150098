// TEMPORARY STUB (render branch): just enough of the scene files and the state dump to run the
// executable before engine/scene's loader and dump land: objects with name, tag, active flag,
// position, rotation, scale, components (fields through the registry, assets by name) and
// children; no templates, no object references. Delete this file when SceneFiles.cpp and
// StateDump.cpp are merged.
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/time/Time.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/StateDump.h"

namespace eng {

namespace {
struct StubReader : FieldReader {
    GameObject* resolveObject(const std::string& path) override { return nullptr; }
    // A failed load is thrown as a FieldError instead of returned as null, so buildObject can
    // catch it and add the file, object and field to the message.
    std::shared_ptr<void> resolveAsset(const std::string& kind, const std::string& name) override {
        std::string err;
        auto a = Assets::load(kind, name, &err);
        if (!a) throw FieldError(err);
        return a;
    }
};

// Builds one object and, by calling itself, its children. The caller owns the result. On bad
// content it throws, and the unique_ptr frees the half-built tree on the way out. Keys that are
// absent keep their defaults.
std::unique_ptr<GameObject> buildObject(const Json& j, const std::string& file) {
    auto obj = GameObject::createDetached(j.value("name", "GameObject"));
    obj->tag = j.value("tag", "Untagged");
    if (j.contains("active")) obj->setActive(j["active"].get<bool>());
    StubReader reader;
    if (j.contains("position")) {
        Vec3 p;
        FieldCodec<Vec3>::read(j["position"], p, reader);
        obj->transform().setLocalPosition(p);
    }
    if (j.contains("rotation")) {
        Quat q;
        FieldCodec<Quat>::read(j["rotation"], q, reader);
        obj->transform().setLocalRotation(q);
    }
    if (j.contains("scale")) {
        // A single number scales x and y and leaves z at 1, so 2 gives (2, 2, 1). Anything else is
        // read as a full vector and replaces v.
        float s = j["scale"].is_number() ? j["scale"].get<float>() : 1.f;
        Vec3 v{s, s, 1};
        if (!j["scale"].is_number()) FieldCodec<Vec3>::read(j["scale"], v, reader);
        obj->transform().setLocalScale(v);
    }
    for (auto& cj : j.value("components", Json::array())) {
        std::string type = cj.value("type", "");
        const ComponentType* t = ComponentRegistry::byName(type);
        if (!t || !t->create) throw FieldError(file + ": unknown component type \"" + type + "\"");
        Component* c = obj->addComponent(t->create());
        for (auto& [k, v] : cj.items()) {
            if (k == "type") continue;
            // Handled apart from the registry lookup because it is set through the component
            // itself; "type" is skipped because it has already been used to choose the component.
            if (k == "enabled") {
                c->setEnabled(v.get<bool>());
                continue;
            }
            const FieldDesc* f = t->field(k);
            if (!f) throw FieldError(file + ": " + type + " has no field \"" + k + "\"");
            try {
                // The reader's error says only what it expected. The text added here leads to the
                // place, as in "a.json: Door Image.color: expected ...". Exceptions of other types
                // pass through without it.
                f->read(*c, v, reader);
            } catch (const FieldError& e) {
                throw FieldError(file + ": " + obj->name + " " + type + "." + k + ": expected " + e.what());
            }
        }
    }
    // Each child is complete, with its own components and children, before it is attached to this
    // object.
    for (auto& ch : j.value("children", Json::array())) obj->adoptChild(buildObject(ch, file));
    return obj;
}

// The loader that install() hands to the scene manager. It finds the file by scene name, reads it
// and leaves the building to buildScene; each step that fails returns false with its message in
// error.
bool loadFile(const std::string& name, Scene& into, std::string& error) {
    std::string err;
    auto path = Assets::resolve("scenes", name, ".json", err);
    if (path.empty()) {
        error = err;
        return false;
    }
    std::string text;
    if (!Assets::readText(path, text, error)) return false;
    return SceneFiles::buildScene(text, path.string(), into, error);
}
}  // namespace

bool SceneFiles::loadBuildList(std::string& error) {
    // The list is fixed to one scene, so a run without --scene starts in "Fixture". This cannot
    // fail and leaves error alone.
    SceneManager::setBuildList({"Fixture"});
    return true;
}

void SceneFiles::install() { SceneManager::setLoader(loadFile); }

bool SceneFiles::buildScene(const std::string& text, const std::string& file, Scene& into, std::string& error) {
    // The arguments turn exceptions off and allow comments in the JSON, so a syntax error gives a
    // discarded value to test here instead of a throw.
    Json doc = Json::parse(text, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file + ": not a scene";
        return false;
    }
    try {
        // Objects are adopted one at a time, so those before a faulty one are already in the scene
        // when false is returned. A value of the wrong JSON type also throws and ends in the catch
        // below.
        for (auto& o : doc.value("objects", Json::array())) into.adopt(buildObject(o, file));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

std::unique_ptr<GameObject> SceneFiles::buildTemplate(const std::string&, const std::string& file, std::string& error) {
    error = file + ": templates are not available in this build";
    return nullptr;
}

// Registrations are accepted and dropped, so callers need no special case; build() writes just the
// scene, the frame and the objects.
void StateDump::registerStatic(const std::string&, std::function<Json()>) {}
void StateDump::registerSection(const std::string&, std::function<Json()>) {}
std::string StateDump::pathOf(const GameObject& obj) { return obj.path(); }

Json StateDump::build() {
    Json objects = Json::array();
    SceneManager::forEachLoadedRoot([&](GameObject& root) {
        root.visit([&](GameObject& g) { objects.push_back({{"path", g.path()}, {"active", g.activeInHierarchy()}}); });
    });
    // With no active scene the name is written as an empty string, which keeps the shape of the
    // dump the same.
    Scene* s = SceneManager::activeScene();
    return Json{{"scene", s ? s->name() : ""}, {"frame", Time::frameCount()}, {"objects", objects}};
}

bool StateDump::writeFile(const std::string& path, std::string& error) {
    // Opening the stream does not create folders; Host::dump makes them before it calls this. An
    // existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = "dump " + path + ": cannot be written";
        return false;
    }
    out << build().dump(2) << "\n";
    return true;
}

}  // namespace eng
