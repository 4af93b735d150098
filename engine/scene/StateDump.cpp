/*
 * Turns the loaded objects and registered values into one JSON document for reading and comparing.
 * Callbacks registered beforehand sit in the shared maps behind st() and run at each build(), in
 * key order because the maps are sorted. build() walks the object trees into a flat list; text()
 * turns the result into a string and writeFile() stores that string. Paths are made from sibling
 * lists, and pathOf() and find() use the same lists as the walk, so a path from the dump can be
 * looked up again while the tree is unchanged.
 */
#include "engine/scene/StateDump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

// `statics` are gathered under one key of the dump, `sections` become top-level keys, and
// `objectKeys` are tried on every dumped object. Registering a name again replaces its reader.
struct State {
    std::map<std::string, std::function<Json()>> statics;
    std::map<std::string, std::function<Json()>> sections;
    std::map<std::string, std::function<bool(const GameObject&, Json&)>> objectKeys;
};
// Created at the first call, so registrations made during static initialization work in whatever
// order the files start up.
State& st() {
    static State s;
    return s;
}

// "sounds", "analytics" and "settings" are not listed: build() puts empty values there, which a
// registered section may replace.
bool reservedKey(const std::string& k) {
    for (const char* r : {"scene", "frame", "time", "camera", "statics", "objects", "log"})
        if (k == r) return true;
    return false;
}

// Registered keys are set after the built-in ones but before "components", so a clash would
// replace most of these values and lose its own under "components".
bool reservedObjectKey(const std::string& k) {
    for (const char* r : {"path", "parent", "active", "activeInHierarchy", "tag", "layer", "position", "localPosition",
                          "euler", "localScale", "components"})
        if (k == r) return true;
    return false;
}

using List = std::vector<const GameObject*>;

// Siblings as the dump sees them: objects waiting to be released at the end of the frame are left out.
List liveChildren(const GameObject& g) {
    // The dump, pathOf() and find() must leave out the same objects, or a segment that depends on
    // its siblings would differ between them.
    List out;
    for (auto& c : g.childObjects())
        if (!c->destroyRequested()) out.push_back(c.get());
    return out;
}

// The top of the dump: roots of the active scene, then the persistent ones, as one sibling list.
List loadedRoots() {
    List out;
    SceneManager::forEachLoadedRoot([&](GameObject& r) { out.push_back(&r); });
    return out;
}

// The sibling list a root belongs to (the loaded roots, or its own scene's for a scene being built).
List rootSiblings(const GameObject& root) {
    List top = loadedRoots();
    if (std::find(top.begin(), top.end(), &root) != top.end()) return top;
    List out;
    if (Scene* s = root.scene())
        for (auto& r : s->roots())
            if (!r->destroyRequested()) out.push_back(r.get());
    // A root found in neither list, such as that of a detached tree, is treated as its own only
    // sibling.
    if (std::find(out.begin(), out.end(), &root) == out.end()) return {&root};
    return out;
}

// An object missing from the list, for example one waiting to be released, gets its plain name.
std::string segmentIn(const List& siblings, const GameObject& g) {
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == &g) return objectpath::segment(siblings, i);
    return g.name;
}

class DumpWriter final : public FieldWriter {
public:
    std::string pathOf(const GameObject& obj) override { return StateDump::pathOf(obj); }
};

Json vec(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

// Euler angles come out of a quaternion with float noise (30.000002); a thousandth of a degree is
// far below anything visible, so they are written rounded, in [0, 360).
Json euler(Vec3 e) {
    // 359.9997 becomes 359999.7, rounds to 360000 and comes back as 360, so the wrap has to follow
    // the rounding to give 0.
    auto r = [](float deg) {
        float v = std::round(deg * 1000.f) / 1000.f;
        return v >= 360.f ? v - 360.f : v;
    };
    return Json::array({r(e.x), r(e.y), r(e.z)});
}

std::string layerName(int layer) {
    std::string n = Layers::name(layer);
    return n.empty() ? std::to_string(layer) : n;
}

// Searches depth first: the type's own hook wins, then the first one found through its bases in
// their order. Bases that are not registered are passed over; null means there is no hook.
const ComponentType* withDumpExtra(const ComponentType* t) {
    if (t->dumpExtra) return t;
    for (auto& b : t->bases)
        if (const ComponentType* bt = ComponentRegistry::byType(b))
            if (const ComponentType* found = withDumpExtra(bt)) return found;
    return nullptr;
}

// An engine type with a hook is described by that hook alone, while a game type that inherits one
// gets its fields as well. If something throws, the entry keeps what was already set and gains
// "dumpError"; "fields" is then absent, because it is moved in only when complete.
Json componentEntry(const Component& c, FieldWriter& w) {
    Json out = Json::object();
    out["type"] = c.typeName();
    out["enabled"] = c.enabled();
    const ComponentType* t = ComponentRegistry::of(c);
    if (!t) return out;
    const ComponentType* extra = withDumpExtra(t);
    try {
        if (extra) extra->dumpExtra(c, out);
        if (!(t->engineType && extra)) {
            Json fields = Json::object();
            for (auto& f : t->fields()) fields[f.name] = f.write(c, w);
            out["fields"] = std::move(fields);
        }
    } catch (const std::exception& e) {
        out["dumpError"] = e.what();
    }
    return out;
}

// Appends the object before its children, so a parent's entry comes ahead of those that name it.
// `parent` is the parent's path, or null for a root.
void dumpObject(const GameObject& g, const std::string& path, const Json& parent, Json& objects, FieldWriter& w) {
    const Transform& t = g.transform();
    Json o = Json::object();
    o["path"] = path;
    o["parent"] = parent;
    o["active"] = g.activeSelf();
    o["activeInHierarchy"] = g.activeInHierarchy();
    o["tag"] = g.tag;
    o["layer"] = layerName(g.layer);
    o["position"] = vec(t.position());
    o["localPosition"] = vec(t.localPosition());
    o["euler"] = euler(t.eulerAngles());
    o["localScale"] = vec(t.localScale());
    for (auto& [key, read] : st().objectKeys) {
        Json value;
        // A reader returns false to leave its key out for this object. An exception costs that one
        // key, not the dump.
        try {
            if (read(g, value)) o[key] = std::move(value);
        } catch (const std::exception& e) {
            o[key] = "error: " + std::string(e.what());
        }
    }
    Json comps = Json::array();
    for (auto& c : g.components()) {
        // The transform is left out here because its values already stand in the object's own
        // entry.
        if (c.get() == &t || c->destroyRequested()) continue;
        comps.push_back(componentEntry(*c, w));
    }
    o["components"] = std::move(comps);
    objects.push_back(std::move(o));
    List kids = liveChildren(g);
    for (size_t i = 0; i < kids.size(); ++i)
        dumpObject(*kids[i], path + "/" + objectpath::segment(kids, i), path, objects, w);
}

// Engine values are floats: write each as its shortest decimal form (0.1, not 0.10000000149011612),
// and -0 as 0, so the dump reads cleanly and compares stably.
void tidyNumbers(Json& j) {
    // Works in place and down through arrays and objects; integers, strings and the rest stay
    // untouched.
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (d == 0) {
            j = 0.0;
            return;
        }
        // Converting a double beyond the float range would be undefined, so the size is tested
        // before the cast. Infinity and NaN stay as they are.
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return;
        float f = static_cast<float>(d);
        if (static_cast<double>(f) != d) return;  // a true double: leave it
        char buf[64];
#if defined(__cpp_lib_to_chars)
        // One byte is held back for the terminator, which strtod() needs and to_chars() does not
        // write.
        auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
        if (res.ec != std::errc()) return;
        *res.ptr = '\0';
#else
        // A standard library without floating-point to_chars (libc++ 13): the fewest significant
        // digits that read back as the same float (at most 9 do).
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
            if (std::strtof(buf, nullptr) == f) break;
        }
#endif
        // The float 0.1 arrives as 0.10000000149011612, becomes the text "0.1" and is read back as
        // the double nearest to 0.1, which prints short.
        j = std::strtod(buf, nullptr);
    } else if (j.is_array() || j.is_object()) {
        for (auto& e : j) tidyNumbers(e);
    }
}

// A failing reader leaves its message in place of the value, so the other entries still get
// written.
Json readValue(const std::function<Json()>& fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        return Json("error: " + std::string(e.what()));
    }
}

}  // namespace

void StateDump::registerStatic(const std::string& name, std::function<Json()> read) { st().statics[name] = std::move(read); }

void StateDump::registerSection(const std::string& key, std::function<Json()> read) {
    if (reservedKey(key)) {
        Log::warning("the state dump writes \"" + key + "\" itself; the section is not registered");
        return;
    }
    st().sections[key] = std::move(read);
}

void StateDump::registerObjectKey(const std::string& key, std::function<bool(const GameObject&, Json&)> read) {
    if (reservedObjectKey(key)) {
        Log::warning("the state dump writes \"" + key + "\" of every object itself; the key is not registered");
        return;
    }
    st().objectKeys[key] = std::move(read);
}

// An active scene must exist when this is called; a missing main camera is fine and gives null.
Json StateDump::build() {
    DumpWriter w;
    Json out = Json::object();
    out["scene"] = SceneManager::activeScene()->name();
    out["frame"] = Time::frameCount();
    out["time"] = Time::time();
    if (Camera* cam = Camera::main()) {
        out["camera"] = {{"position", vec(cam->transform().position())}, {"orthographicSize", cam->orthographicSize}};
    } else {
        out["camera"] = nullptr;
    }
    Json statics = Json::object();
    for (auto& [name, fn] : st().statics) statics[name] = readValue(fn);
    out["statics"] = std::move(statics);

    Json objects = Json::array();
    List roots = loadedRoots();
    for (size_t i = 0; i < roots.size(); ++i) dumpObject(*roots[i], objectpath::segment(roots, i), nullptr, objects, w);
    out["objects"] = std::move(objects);

    out["sounds"] = Json::array();
    out["analytics"] = Json::array();
    out["settings"] = Json::object();
    // Sections come after the empty defaults so that they can replace them, and before the log so
    // that lines logged by a reader can still be included.
    for (auto& [key, fn] : st().sections) out[key] = readValue(fn);
    Json log = Json::array();
    for (auto& line : Log::lines()) log.push_back(line);
    out["log"] = std::move(log);
    // Comes last so that values from registered readers are tidied too.
    tidyNumbers(out);
    return out;
}

// `text` is assigned once everything has succeeded, so on failure it keeps its old content and
// `error` says why.
bool StateDump::text(std::string& text, std::string& error) {
    try {
        // Invalid UTF-8 in names or log lines is replaced rather than failing the whole dump.
        text = build().dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    } catch (const std::exception& e) {
        error = "state dump: " + std::string(e.what());
        return false;
    }
    return true;
}

bool StateDump::writeFile(const std::string& path, std::string& error) {
    std::string text;
    // The class name is needed because the local `text` hides the method. The dump is built before
    // the file is opened, so a failed build does not empty an existing file.
    if (!StateDump::text(text, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    out << text;
    // Small output may sit in the stream's buffer; flushing pushes it out so that the check below
    // sees a failed write.
    out.flush();
    if (!out) {
        error = path + ": writing failed";
        return false;
    }
    return true;
}

// Climbs from the object to its root, then builds the path from the root down.
std::string StateDump::pathOf(const GameObject& obj) {
    std::vector<const GameObject*> chain;
    for (const GameObject* g = &obj; g; g = g->parent()) chain.push_back(g);
    std::string path = segmentIn(rootSiblings(*chain.back()), *chain.back());
    // For a chain of object, parent and root, i takes the values 1 and 0, and each segment is
    // looked up among the children of chain[i + 1]. For a lone root the loop does not run.
    for (size_t i = chain.size() - 1; i-- > 0;) path += "/" + segmentIn(liveChildren(*chain[i + 1]), *chain[i]);
    return path;
}

// Starts from the loaded roots, so objects of a scene still being built are not found. A segment
// without a match ends the loop and gives null.
GameObject* StateDump::find(const std::string& path) {
    if (path.empty()) return nullptr;
    auto segs = objectpath::split(path);
    List roots = loadedRoots();
    const GameObject* cur = objectpath::findSegment(roots, segs[0]);
    for (size_t i = 1; cur && i < segs.size(); ++i) cur = objectpath::findSegment(liveChildren(*cur), segs[i]);
    return const_cast<GameObject*>(cur);
}

}  // namespace eng
