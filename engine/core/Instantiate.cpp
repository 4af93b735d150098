/*
 * Copies an object subtree in two passes. The first builds the objects and unfilled components and
 * records what each source became; the second copies field values using that map, so a reference
 * to an object later in the tree can already be redirected. Both instantiate overloads clone
 * detached, then pass ownership to a parent or the active scene and return a raw pointer.
 */
#include "engine/core/Instantiate.h"

#include "engine/core/LoadedScenes.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace eng {

namespace {
void mirror(const GameObject& src, GameObject& dst, RefRemap& remap,
            std::vector<std::pair<const Component*, Component*>>& pairs) {
    dst.tag = src.tag;
    dst.layer = src.layer;
    if (!src.activeSelf())
        dst.setActive(false);
    Transform& t = dst.transform();
    t.setLocalPosition(src.transform().localPosition());
    t.setLocalRotation(src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    remap.add(&src, &dst);
    remap.add(&src.transform(), &dst.transform());
    for (auto& c : src.components()) {
        // The copy has its own transform, filled and mapped above, so adding another would
        // duplicate it.
        if (c.get() == &src.transform() || c->destroyRequested())
            continue;
        const ComponentType* type = ComponentRegistry::of(*c);
        if (!type || !type->create) {
            Log::warning("template copy skips a component of an unregistered type on \"" + src.path() + "\"");
            continue;
        }
        Component* made = dst.addComponent(type->create());
        remap.add(c.get(), made);
        pairs.emplace_back(c.get(), made);
    }
    for (auto& ch : src.childObjects()) {
        if (ch->destroyRequested())
            continue;
        auto kid = GameObject::createDetached(ch->name);
        GameObject* raw = kid.get();
        // The child is owned by the copy before its own subtree is filled; raw stays usable
        // because the move transfers ownership, not the object.
        dst.adoptChild(std::move(kid));
        mirror(*ch, *raw, remap, pairs);
    }
}
}  // namespace

std::unique_ptr<GameObject> cloneDetached(const GameObject& source) {
    auto root = GameObject::createDetached(source.name);
    RefRemap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    mirror(source, *root, remap, pairs);
    // Runs only after the whole tree is mapped. Pairs hold registered types only, so type needs no
    // null check here.
    for (auto& [from, to] : pairs) {
        const ComponentType* type = ComponentRegistry::of(*from);
        for (auto& f : type->fields()) f.copy(*to, *from, remap);
        to->setEnabled(from->enabled());
        to->onCloned();
    }
    return root;
}

GameObject* instantiate(const GameObject& source, Transform* parent) {
    auto copy = cloneDetached(source);
    GameObject* raw = copy.get();
    if (parent)
        parent->gameObject().adoptChild(std::move(copy));
    else
        LoadedScenes::active()->adopt(std::move(copy));
    return raw;
}

GameObject* instantiate(const GameObject& source, Vec3 position, Quat rotation, Transform* parent) {
    auto copy = cloneDetached(source);
    GameObject* raw = copy.get();
    // Set before adoption, because adopting into a live scene can wake components that read the
    // pose.
    copy->transform().setLocalPosition(position);
    copy->transform().setLocalRotation(rotation);
    if (parent) {
        parent->gameObject().adoptChild(std::move(copy));
        // Under a parent the local values set above are relative to it, so the pose is set again
        // through the non-local setters.
        raw->transform().setPosition(position);
        raw->transform().setRotation(rotation);
    } else {
        LoadedScenes::active()->adopt(std::move(copy));
    }
    return raw;
}

}  // namespace eng
