/*
 * Records a room as authored, captures how it now differs, and applies such a capture to a freshly
 * loaded room. The constructor walks the scene once and fills entries_, byPath_, byId_ and
 * pictures_; capture and apply both work from these, so an object goes by its authored path
 * wherever it has been moved since. Items are written in full, other objects and pictures only
 * where they differ. The constructor must therefore see the room before apply changes it. apply
 * runs in a fixed order: destroyed items, placing, parts, looks, component values, and last the
 * drops, which need everything else in place.
 */
#include "game/shell/RoomState.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ObjectPath.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateDump.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/CharacterManager.h"
#include "game/core/GameManager.h"
#include "game/items/Interactable.h"
#include "game/items/ItemMover.h"
#include "game/items/PlacingObjectData.h"
#include "game/props/activities/ActivityCommon.h"

namespace {

using Json = nlohmann::json;

// Index in the upper half, generation in the lower: index 3 with generation 2 gives
// 0x0000000300000002. An object with the same index but another generation gets a different key
// and is not taken for the authored one.
uint64_t keyOf(const eng::Object& o) { return (uint64_t(o.id().index) << 32) | o.id().generation; }

// Kept values go through the registry's codecs, references by the room's authored paths.
class Writer final : public eng::FieldWriter {
public:
    explicit Writer(const RoomState& r) : room_(r) {}
    // An object that was not there when the room was recorded has no authored path, so its path
    // comes from StateDump.
    std::string pathOf(const eng::GameObject& g) override {
        std::string p = room_.pathOf(g);
        return p.empty() ? eng::StateDump::pathOf(g) : p;
    }

private:
    const RoomState& room_;
};

class Reader final : public eng::FieldReader {
public:
    explicit Reader(const RoomState& r) : room_(r) {}
    // Throws instead of returning null, so that the record holding the reference is left out and
    // counted by apply, while the other records still go through.
    eng::GameObject* resolveObject(const std::string& path) override {
        eng::GameObject* g = room_.objectAt(path);
        if (!g) throw eng::FieldError("an object of the room (\"" + path + "\" is not there)");
        return g;
    }
    std::shared_ptr<void> resolveAsset(const std::string& kind, const std::string& name) override {
        std::string err;
        auto a = eng::Assets::load(kind, name, &err);
        if (!a) throw eng::FieldError("a " + kind + " that exists (" + err + ")");
        return a;
    }

private:
    const RoomState& room_;
};

Json write3(eng::Vec3 v) { return Json::array({v.x, v.y, v.z}); }
// The tolerance keeps rounding noise out of the file: 1.00005 against 1 counts as unchanged,
// 1.0002 as moved.
bool same(eng::Vec3 a, eng::Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}
bool sameColor(eng::Color a, eng::Color b) {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
           std::fabs(a.a - b.a) < 1e-4f;
}
// The absolute value is needed because q and -q are the same rotation. For unit quaternions the
// dot product is the cosine of half the angle between them, so this limit lets turns below about
// 0.16 degrees pass as unchanged.
bool sameRot(eng::Quat a, eng::Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return d > 1.f - 1e-6f;
}

template <class T>
Json encode(const T& v, eng::FieldWriter& w) {
    return eng::FieldCodec<T>::write(v, w);
}
template <class T>
void decode(const Json& j, T& v, eng::FieldReader& r) {
    eng::FieldCodec<T>::read(j, v, r);
}

// The name a component is kept under on its object: its type, with [i] for the i-th of that type.
std::string keptName(const eng::GameObject& g, const eng::Component& c, const eng::ComponentType& t) {
    // Counts those of the same type that come before it. The first keeps the plain type name, the
    // second gets "[1]", the third "[2]", which componentNamed undoes by counting down.
    size_t before = 0;
    for (auto& other : g.components()) {
        if (other.get() == &c) break;
        if (eng::ComponentRegistry::of(*other) == &t) ++before;
    }
    return before ? t.name + "[" + std::to_string(before) + "]" : t.name;
}

eng::Component* componentNamed(const eng::GameObject& g, const std::string& name) {
    std::string base;
    size_t index = 0;
    // A name that cannot be split into type and index finds nothing, and apply then reports that
    // entry as left out.
    if (!eng::detail::splitIndexed(name, base, index)) return nullptr;
    for (auto& c : g.components()) {
        if (c->destroyRequested()) continue;
        const eng::ComponentType* t = eng::ComponentRegistry::of(*c);
        if (!t || t->name != base) continue;
        if (index == 0) return c.get();
        --index;
    }
    return nullptr;
}

// The renderer's look as kept: sorting layer and order, sprite, colour, on or off. An item that was
// carried is kept on its resting layer (the drop puts it back there anyway).
Json rendererLook(const eng::SpriteRenderer& sr, eng::FieldWriter& w) {
    std::string layer = sr.sortingLayerName == GameNames::DragSortingLayer ? std::string(GameNames::DefaultSortingLayer)
                                                                            : sr.sortingLayerName;
    // Every field is written, even if only one of them differs from the authored look, so the
    // record does not depend on which change caused it.
    return Json{{"layer", layer},
                {"order", sr.sortingOrder},
                {"sprite", encode(sr.sprite, w)},
                {"color", encode(sr.color, w)},
                {"size", encode(sr.size, w)},
                {"drawMode", encode(sr.drawMode, w)},
                {"enabled", sr.enabled()}};
}

void applyLook(eng::SpriteRenderer& sr, const Json& j, eng::FieldReader& r) {
    if (!j.is_object()) throw eng::FieldError("a renderer's look");
    // A missing key leaves the renderer's present value alone. The fields are set one after
    // another, so a value that throws leaves the earlier ones applied.
    if (j.contains("layer")) decode(j["layer"], sr.sortingLayerName, r);
    if (j.contains("order")) decode(j["order"], sr.sortingOrder, r);
    if (j.contains("sprite")) decode(j["sprite"], sr.sprite, r);
    if (j.contains("color")) decode(j["color"], sr.color, r);
    if (j.contains("size")) decode(j["size"], sr.size, r);
    if (j.contains("drawMode")) decode(j["drawMode"], sr.drawMode, r);
    if (j.contains("enabled")) {
        bool on = true;
        decode(j["enabled"], on, r);
        sr.setEnabled(on);
    }
}

// Is this item on its way somewhere (held, or a drop or a reset still moving it)?
bool inMotion(const Interactable& it) {
    const eng::GameObject& g = it.gameObject();
    // Any one of three signs is enough: the mover holds the item, a tween runs on its own
    // transform, or a renderer in its tree is still on the drag layer.
    if (ItemMover::selectedItem.get() == &g) return true;
    if (eng::Tweens::countFor(&g.transform()) > 0) return true;
    for (auto* sr : g.getComponentsInChildren<eng::SpriteRenderer>(true))
        if (sr->sortingLayerName == GameNames::DragSortingLayer) return true;
    return false;
}

}  // namespace

// ---------------- the authored picture ----------------

RoomState::RoomState(eng::Scene& scene) {
    eng::Camera* cam = eng::Camera::main();
    const eng::GameObject* camObj = cam ? &cam->gameObject() : nullptr;
    // fixed: the interface, or below a component that starts as authored (kept nothing at all);
    // underCamera: what the camera carries (the character bar), kept only inside items.
    std::function<void(eng::GameObject&, const std::string&, bool, bool, bool, bool)> walk =
        [&](eng::GameObject& g, const std::string& path, bool inItem, bool inCharacter, bool fixed, bool underCamera) {
        // An object about to be destroyed is not recorded, and neither is anything below it.
        if (g.destroyRequested()) return;
        bool isItem = g.getComponent<Interactable>() != nullptr;
        bool isCharacter = g.getComponent<CharacterManager>() != nullptr;
        // fixed is handed down and never cleared, so an item below a canvas is not treated as an
        // item. underCamera, in contrast, ends at an item.
        fixed = fixed || g.getComponent<eng::Canvas>() || g.getComponent<eng::RectTransform>();
        for (auto& c : g.components())
            if (const eng::ComponentType* t = eng::ComponentRegistry::of(*c); t && t->startsAsAuthored) fixed = true;
        underCamera = underCamera || &g == camObj;
        Entry e;
        e.obj = &g;
        e.path = path;
        e.activeSelf = g.activeSelf();
        e.isItem = isItem && !fixed;
        // An item inside another item is an item of its own, not a part, so its place is kept with
        // a parent of its own.
        e.inItem = inItem && !isItem;
        e.inCharacter = inCharacter || isCharacter;
        // For a camera that carries a bar with a character item on it, the camera and the bar are
        // skipped. The character is kept, and so are its parts, because the walk passes
        // underCamera on as false below an item.
        e.skipped = fixed || (underCamera && !isItem && !inItem);
        e.localPos = g.transform().localPosition();
        e.localRot = g.transform().localRotation();
        e.localScale = g.transform().localScale();
        size_t index = entries_.size();
        // Children go into entries_ later and can make the vector move its storage, so the maps
        // and the pictures hold an index, not a pointer or reference.
        byPath_[path] = index;
        byId_[keyOf(g)] = index;
        // Copied because e is moved into entries_ on the next line and the children still need the
        // flag.
        bool inCharacterNow = e.inCharacter;
        entries_.push_back(std::move(e));
        // Pictures are recorded for skipped objects too; capture passes over those. The renderers
        // of one object stand in component order, which the lists under "looks" rely on.
        for (auto* sr : g.getComponents<eng::SpriteRenderer>()) {
            Picture p;
            p.sr = sr;
            p.sprite = sr->sprite ? sr->sprite->name() : "";
            p.color = sr->color;
            p.size = sr->size;
            p.drawMode = sr->drawMode;
            p.layer = sr->sortingLayerName;
            p.order = sr->sortingOrder;
            p.enabled = sr->enabled();
            p.entry = index;
            pictures_.push_back(std::move(p));
        }
        const auto& kids = g.childObjects();
        for (size_t i = 0; i < kids.size(); ++i)
            walk(*kids[i], path + "/" + eng::objectpath::segment(kids, i), inItem || isItem, inCharacterNow, fixed,
                 underCamera && !isItem && !inItem);
    };
    const auto& roots = scene.roots();
    for (size_t i = 0; i < roots.size(); ++i)
        walk(*roots[i], eng::objectpath::segment(roots, i), false, false, false, false);
}

// The path is the authored one. A cup recorded as "Table/Cup" is found by it even while it hangs
// below a shelf. The result is null for an unknown path and for an object that is gone or about to
// go, so callers have to check it.
eng::GameObject* RoomState::objectAt(const std::string& path) const {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return nullptr;
    eng::GameObject* g = entries_[it->second].obj.get();
    return g && !g->destroyRequested() ? g : nullptr;
}

// Empty for an object made after the room was recorded; capture takes this as a sign that an item
// rests on something that will not be there next time.
std::string RoomState::pathOf(const eng::GameObject& g) const {
    auto it = byId_.find(keyOf(g));
    return it == byId_.end() ? std::string() : entries_[it->second].path;
}

// ---------------- capture ----------------

std::shared_ptr<const RoomState::Json> RoomState::capture() const {
    static const Json none = Json::object();
    // Refers into the last capture, so previous_ may be replaced only at the end, once nothing
    // reads this any more. The first capture has an empty object in its place.
    const Json& previous = previous_ ? *previous_ : none;
    Writer w(*this);
    Json items = Json::object(), parts = Json::object(), kept = Json::object(), looks = Json::object(),
         gone = Json::array();

    for (const Entry& e : entries_) {
        eng::GameObject* g = e.obj.get();
        if (!g || g->destroyRequested()) {
            // Only an item is listed as gone; other objects that have disappeared leave no trace
            // in the state.
            if (e.isItem) gone.push_back(e.path);
            continue;
        }
        eng::Transform& t = g->transform();
        if (e.isItem) {
            auto* it = g->getComponent<Interactable>();
            Json rec = Json::object();
            eng::Transform* parent = t.parent();
            std::string parentPath = parent ? pathOf(parent->gameObject()) : "";
            if (it && inMotion(*it)) {
                // Counted as let go where it is: given back, it lands by the drop.
                rec["drop"] = write3(t.position());
            } else if (parent && parentPath.empty()) {
                rec["drop"] = write3(t.position());  // on something made since: it lands again
            } else {
                // Null stands for an item at the top of the scene, which differs from a parent
                // without an authored path: that case was turned into a drop above. Position,
                // rotation and scale are local, so they mean something only together with this
                // parent.
                rec["parent"] = parent ? Json(parentPath) : Json(nullptr);
                rec["position"] = write3(t.localPosition());
                rec["rotation"] = encode(t.localRotation(), w);
                rec["scale"] = write3(t.localScale());
                rec["sibling"] = t.siblingIndex();
            }
            // Written for every item, changed or not, and in both forms, resting or dropping.
            rec["active"] = g->activeSelf();
            items[e.path] = std::move(rec);
        } else if (!e.skipped && eng::Tweens::countFor(&t) > 0) {
            // On its way somewhere (a tween moves it): kept as it was last seen at rest.
            if (auto prev = previous.find("parts"); prev != previous.end() && prev->contains(e.path))
                parts[e.path] = (*prev)[e.path];
        } else if (!e.skipped) {
            // Any other object: switched on or off, moved, turned or grown (a flower, a liquid's
            // surface, a swung door) since the room first ran.
            Json rec = Json::object();
            // Only differences are written. A flower that has just grown gets a "scale" and
            // nothing else, and apply leaves its authored position and rotation alone.
            if (g->activeSelf() != e.activeSelf) rec["active"] = g->activeSelf();
            if (!same(t.localPosition(), e.localPos)) rec["position"] = write3(t.localPosition());
            if (!sameRot(t.localRotation(), e.localRot)) rec["rotation"] = encode(t.localRotation(), w);
            if (!same(t.localScale(), e.localScale)) rec["scale"] = write3(t.localScale());
            if (!rec.empty()) parts[e.path] = std::move(rec);
        }
        // Animators of the characters: sitting, an arm holding (the one-shot animations of other
        // things are not played again).
        if (e.inCharacter && !e.skipped) {
            // One string for each animator, empty ones included, because apply matches them to the
            // animators by position. If all are empty the list is dropped.
            Json states = Json::array();
            bool any = false;
            for (auto* a : g->getComponents<eng::Animator>()) {
                states.push_back(a->currentState());
                any = any || !a->currentState().empty();
            }
            // Adds to the record made above, or creates one if the object has not otherwise
            // changed.
            if (any) parts[e.path]["animators"] = std::move(states);
        }
        // Kept state declared by the component types.
        for (auto& c : g->components()) {
            if (c->destroyRequested()) continue;
            const eng::ComponentType* type = eng::ComponentRegistry::of(*c);
            if (!type || type->kept().empty()) continue;
            Json values = Json::object();
            // Each value is tried on its own, so one that cannot be written does not cost the
            // component its others.
            for (const eng::KeptDesc& k : type->kept()) {
                try {
                    values[k.name] = k.save(*c, w);
                } catch (const std::exception&) {
                    // A value that cannot be written now (a reference into something made since)
                    // is left out: it starts as authored.
                }
            }
            // Undraggable only while an animation lives (a shovel digging): kept as it will be after.
            if (auto* it = dynamic_cast<const Interactable*>(c.get()); it && values.contains("isAllowToDrag") &&
                activity::DragHold::holds(*it))
                values["isAllowToDrag"] = true;
            if (!values.empty()) kept[e.path][keptName(*g, *c, *type)] = std::move(values);
        }
    }

    // Pictures: sprites, colours, layers and orders that differ from the authored room.
    for (const Picture& p : pictures_) {
        eng::SpriteRenderer* sr = p.sr.get();
        const Entry& e = entries_[p.entry];
        if (!sr || e.skipped || !e.obj) continue;
        // While a tween moves an object that is neither an item nor part of one, its look stays as
        // in the last capture, like its place. Items and their parts are compared as they are now.
        if (!e.isItem && !e.inItem && eng::Tweens::countFor(&e.obj->transform()) > 0) {
            if (auto prev = previous.find("looks"); prev != previous.end() && prev->contains(e.path))
                looks[e.path] = (*prev)[e.path];
            continue;
        }
        // Sprites are compared by name, with an empty name for no sprite. The layer goes through
        // the same change as in rendererLook, or an item being carried would differ from its
        // authored look by the drag layer alone.
        std::string sprite = sr->sprite ? sr->sprite->name() : "";
        std::string layer = sr->sortingLayerName == GameNames::DragSortingLayer ? std::string(GameNames::DefaultSortingLayer)
                                                                                : sr->sortingLayerName;
        bool changed = sprite != p.sprite || !sameColor(sr->color, p.color) || sr->enabled() != p.enabled ||
                       layer != p.layer || sr->sortingOrder != p.order || sr->drawMode != p.drawMode ||
                       std::fabs(sr->size.x - p.size.x) > 1e-4f || std::fabs(sr->size.y - p.size.y) > 1e-4f;
        if (!changed) continue;
        // The n-th sprite renderer of its object (nearly always the only one).
        size_t n = 0;
        for (auto* other : sr->gameObject().getComponents<eng::SpriteRenderer>()) {
            if (other == sr) break;
            ++n;
        }
        // The place in the list tells which renderer a look belongs to. If only the second of two
        // has changed, n is 1 and the list becomes [null, look]; apply passes over the null.
        Json& list = looks[e.path];
        if (!list.is_array()) list = Json::array();
        while (list.size() < n) list.push_back(nullptr);
        list.push_back(rendererLook(*sr, w));
    }

    // "items" is always there, the other sections only when they hold something; apply reads a
    // missing section as empty.
    Json out = Json::object();
    out["items"] = std::move(items);
    if (!parts.empty()) out["parts"] = std::move(parts);
    if (!gone.empty()) out["gone"] = std::move(gone);
    if (!kept.empty()) out["kept"] = std::move(kept);
    if (!looks.empty()) out["looks"] = std::move(looks);
    // Const and shared, so the caller can hold on to this state, for comparing or writing, while a
    // later capture builds a new one.
    previous_ = std::make_shared<const Json>(std::move(out));
    return previous_;
}

// ---------------- apply ----------------

RoomState::Applied RoomState::apply(const Json& state) {
    Applied res;
    Reader r(*this);
    // Failures are counted one by one and the rest carries on. Only the first three are named,
    // which keeps the log line short when a room has changed a lot.
    auto leftOut = [&res](const std::string& what) {
        ++res.leftOut;
        if (res.examples.size() < 3) res.examples.push_back(what);
    };
    // Returns a reference, either into the state or to the one static empty object. That is why
    // the loops below may call it separately for begin and end: both iterators belong to the same
    // container.
    auto section = [&state](const char* key) -> const Json& {
        static const Json empty = Json::object();
        auto it = state.find(key);
        return it != state.end() && (it->is_object() || it->is_array()) ? *it : empty;
    };

    // Items a reset destroyed are gone again.
    for (const Json& p : section("gone")) {
        if (!p.is_string()) continue;
        if (eng::GameObject* g = objectAt(p.get<std::string>())) {
            eng::GameObject::destroy(g);
            ++res.entries;
        } else {
            leftOut(p.get<std::string>());
        }
    }

    // Where each item rests. Placed first, all of them, so that what follows finds them there.
    std::vector<std::pair<eng::Ref<Interactable>, eng::Vec3>> drops;
    std::vector<std::pair<int, eng::Ref<eng::Transform>>> siblings;  // the order among the parent's children
    for (auto it = section("items").begin(); it != section("items").end(); ++it) {
        if (!it->is_object()) continue;
        const std::string& path = it.key();
        const Json& rec = *it;
        eng::GameObject* g = objectAt(path);
        // The path may still exist while its object is no longer an Interactable; that entry is
        // left out as well.
        Interactable* item = g ? g->getComponent<Interactable>() : nullptr;
        if (!item) {
            leftOut(path);
            continue;
        }
        try {
            eng::Transform& t = g->transform();
            if (rec.contains("drop")) {
                eng::Vec3 at;
                decode(rec["drop"], at, r);
                // Taken from its parent at once, so it does not count on a point below while it
                // waits for its drop in the last loop.
                t.setParent(nullptr, true);
                t.setPosition(at);
                drops.emplace_back(item, at);
            } else {
                eng::Transform* parent = nullptr;
                if (rec.contains("parent") && !rec["parent"].is_null()) {
                    eng::Ref<eng::GameObject> p;
                    decode(rec["parent"], p, r);
                    parent = &p->transform();
                    // Hanging an item below its own child would make a loop in the tree.
                    if (parent->isChildOf(&t)) throw eng::FieldError("a parent outside the item itself");
                }
                // Starts from the present values, so a missing key keeps them. All of these are
                // decoded before the transform is touched: a bad parent, position, rotation or
                // scale throws while the item still rests where the scene put it.
                eng::Vec3 pos = t.localPosition(), scale = t.localScale();
                eng::Quat rot = t.localRotation();
                if (rec.contains("position")) decode(rec["position"], pos, r);
                if (rec.contains("rotation")) decode(rec["rotation"], rot, r);
                if (rec.contains("scale")) decode(rec["scale"], scale, r);
                // A tween left running would go on moving the item away from the place set below.
                eng::Tweens::killAll(&t, false);
                // Put last among its parent's children first: the order kept is set afterwards.
                if (t.parent() == parent) t.setParent(nullptr, false);
                t.setParent(parent, false);
                // Set after setParent, as these values are local to the new parent.
                t.setLocalPosition(pos);
                t.setLocalRotation(rot);
                t.setLocalScale(scale);
                if (rec.contains("sibling") && rec["sibling"].is_number_integer())
                    siblings.emplace_back(rec["sibling"].get<int>(), &t);
            }
            if (rec.contains("active")) {
                bool on = true;
                decode(rec["active"], on, r);
                g->setActive(on);
            }
            ++res.entries;
        } catch (const eng::FieldError& e) {
            leftOut(path + " (" + e.what() + ")");
        }
    }

    // Lowest index first, so that later moves do not push earlier ones out of place. With children
    // [P, X, Y], X kept at 1 and Y at 0, Y goes first and gives [Y, P, X], then X gives [Y, X, P].
    // The other way round would end as [Y, P, X].
    std::stable_sort(siblings.begin(), siblings.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [index, ref] : siblings)
        if (eng::Transform* t = ref.get()) t->setSiblingIndex(index);

    // The parts of the items: dresses shown, a liquid's level, an arm's hold.
    for (auto it = section("parts").begin(); it != section("parts").end(); ++it) {
        eng::GameObject* g = objectAt(it.key());
        if (!g || !it->is_object()) {
            leftOut(it.key());
            continue;
        }
        try {
            // A key that is missing means the value was as authored when captured, so nothing is
            // set for it.
            const Json& rec = *it;
            eng::Transform& t = g->transform();
            if (rec.contains("position")) {
                eng::Vec3 v;
                decode(rec["position"], v, r);
                t.setLocalPosition(v);
            }
            if (rec.contains("rotation")) {
                eng::Quat q;
                decode(rec["rotation"], q, r);
                t.setLocalRotation(q);
            }
            if (rec.contains("scale")) {
                eng::Vec3 v;
                decode(rec["scale"], v, r);
                t.setLocalScale(v);
            }
            if (rec.contains("active")) {
                bool on = true;
                decode(rec["active"], on, r);
                g->setActive(on);
            }
            // Goes only as far as the shorter of the two lists. Empty states, and states the
            // animator does not have, are passed over without being counted as left out.
            if (rec.contains("animators") && rec["animators"].is_array()) {
                auto animators = g->getComponents<eng::Animator>();
                const Json& states = rec["animators"];
                for (size_t i = 0; i < animators.size() && i < states.size(); ++i)
                    if (states[i].is_string() && !states[i].get<std::string>().empty() &&
                        animators[i]->hasState(states[i].get<std::string>()))
                        animators[i]->playUnlessCurrent(states[i].get<std::string>());
            }
            ++res.entries;
        } catch (const eng::FieldError& e) {
            leftOut(it.key() + " (" + e.what() + ")");
        }
    }

    // Pictures: sorting orders of the re-layered floor, changed sprites and colours.
    for (auto it = section("looks").begin(); it != section("looks").end(); ++it) {
        eng::GameObject* g = objectAt(it.key());
        if (!g || !it->is_array()) {
            leftOut(it.key());
            continue;
        }
        auto renderers = g->getComponents<eng::SpriteRenderer>();
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& look = (*it)[i];
            if (look.is_null()) continue;
            // The renderers have run out, so the looks after this one have none either; the object
            // is reported once.
            if (i >= renderers.size()) {
                leftOut(it.key());
                break;
            }
            try {
                applyLook(*renderers[i], look, r);
                ++res.entries;
            } catch (const eng::FieldError& e) {
                leftOut(it.key() + " (" + e.what() + ")");
            }
        }
    }

    // The components' own kept state, given back through the component (with its meaning).
    for (auto it = section("kept").begin(); it != section("kept").end(); ++it) {
        eng::GameObject* g = objectAt(it.key());
        if (!g || !it->is_object()) {
            leftOut(it.key());
            continue;
        }
        for (auto c = it->begin(); c != it->end(); ++c) {
            eng::Component* comp = componentNamed(*g, c.key());
            const eng::ComponentType* type = comp ? eng::ComponentRegistry::of(*comp) : nullptr;
            if (!type || !c->is_object()) {
                leftOut(it.key() + ":" + c.key());
                continue;
            }
            // Goes by the values the type declares, in their order, not by those in the file. A
            // stored name the type no longer declares is ignored and not counted, and a declared
            // one missing from the file keeps its present value.
            for (const eng::KeptDesc& k : type->kept()) {
                auto v = c->find(k.name);
                if (v == c->end()) continue;
                try {
                    k.restore(*comp, *v, r);
                    ++res.entries;
                } catch (const std::exception& e) {
                    leftOut(it.key() + ":" + c.key() + "." + k.name + " (" + e.what() + ")");
                }
            }
        }
    }

    // A point can hold one item: one that no longer fits the room as it is now (an item left
    // where the scene file puts it, on a point another item was given back to) lands again.
    eng::Physics2D::syncTransforms();
    for (const Entry& e : entries_) {
        eng::GameObject* g = e.obj.get();
        if (!g) continue;
        for (auto* area : g->getComponents<PlacingObjectData>())
            for (auto& point : area->arrayOfPoints) {
                eng::Transform* pt = point.get();
                if (!pt) continue;
                // The item with the lowest child index stays and each further one is let go. With
                // a cup at 0 and a plate at 1, held reaches 2 at the plate, which goes into drops
                // with its world position. Nothing is taken off the point here, so the child list
                // does not change while it is counted.
                int held = 0;
                for (int c = 0; c < pt->childCount(); ++c) {
                    auto* it = pt->child(c)->gameObject().getComponent<Interactable>();
                    if (!it) continue;
                    if (++held > 1) drops.emplace_back(it, it->transform().position());
                }
            }
    }

    // Items that were on their way: let go where they were, they land by the drop.
    for (auto& [ref, at] : drops) {
        Interactable* it = ref.get();
        // The reference can be empty if the item was destroyed in the meantime, and an inactive
        // item is not dropped.
        if (!it || !it->gameObject().activeInHierarchy()) continue;
        eng::Transform& t = it->transform();
        eng::Tweens::killAll(&t, false);
        // Keeps the world placement, so the parent's scale and rotation would stay on the item;
        // its own original scale and rotation are therefore set right after.
        t.setParent(nullptr, true);
        t.setPosition(at);
        t.setLocalScale(it->originalScale);
        t.setLocalRotation(it->originalRotation);
        it->ChildOfPAO = false;
        it->switchOffOwnAreasForCarry();
        // One static value shared by all items, so it has to be set again for each of them before
        // its InteractedWith; otherwise it would still hold the place of the item before.
        ItemMover::previousPosition = at;
        it->holdDragLock();
        it->InteractedWith();
    }
    return res;
}
