#pragma once
// Object paths shared by scene files and the state dump: names from the top of a tree joined by
// "/". A sibling whose name repeats an earlier sibling's is written "Name[i]", i being its index
// among its siblings; "Name" alone always means the first sibling of that name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace eng::objectpath {

inline const GameObject& deref(const std::unique_ptr<GameObject>& p) { return *p; }
inline const GameObject& deref(const GameObject* p) { return *p; }

// The path segment of `siblings[index]`.
template <class List>
std::string segment(const List& siblings, size_t index) {
    const std::string& name = deref(siblings[index]).name;
    for (size_t k = 0; k < index; ++k)
        if (deref(siblings[k]).name == name) return name + "[" + std::to_string(index) + "]";
    return name;
}

// The segment a new last sibling named `name` will have.
template <class List>
std::string segmentOfNext(const List& siblings, const std::string& name) {
    for (auto& s : siblings)
        if (deref(s).name == name) return name + "[" + std::to_string(siblings.size()) + "]";
    return name;
}

// The sibling a segment names: "Name[i]" is the sibling at index i when it carries that name;
// otherwise the first sibling (not being destroyed) whose name is the whole segment.
template <class List>
GameObject* findSegment(const List& siblings, std::string_view seg) {
    if (!seg.empty() && seg.back() == ']') {
        size_t open = seg.rfind('[');
        if (open != std::string_view::npos && open + 2 < seg.size()) {
            size_t n = 0;
            bool digits = true;
            for (size_t i = open + 1; i + 1 < seg.size() && digits; ++i) {
                digits = seg[i] >= '0' && seg[i] <= '9' && n < 1000000;
                n = n * 10 + size_t(seg[i] - '0');
            }
            if (digits && n < siblings.size() && deref(siblings[n]).name == seg.substr(0, open))
                return const_cast<GameObject*>(&deref(siblings[n]));
        }
    }
    for (auto& s : siblings)
        if (!deref(s).destroyRequested() && deref(s).name == seg) return const_cast<GameObject*>(&deref(s));
    return nullptr;
}

// Splits a path at "/".
inline std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (true) {
        size_t slash = path.find('/', pos);
        out.push_back(path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos));
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    return out;
}

// Follows `segs[from..]` down from `start`'s children; null when a segment is not found.
inline GameObject* descend(GameObject* start, const std::vector<std::string_view>& segs, size_t from) {
    GameObject* cur = start;
    for (size_t i = from; cur && i < segs.size(); ++i) cur = findSegment(cur->childObjects(), segs[i]);
    return cur;
}

}  // namespace eng::objectpath
