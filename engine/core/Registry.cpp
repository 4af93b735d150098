/*
 * Holds the component types by name and by C++ type, and merges each type's inherited and own
 * entries into the lists that cloning and other users walk. ENG_COMPONENT fills the tables during
 * static initialisation. fields() and kept() build their lists on first use and cache them, so
 * entries or bases added to a type afterwards do not show up. The codecs further down convert
 * colours and layer masks, and report bad input by throwing FieldError.
 */
#include "engine/core/Registry.h"

#include <map>

#include "engine/core/Log.h"

namespace eng {
namespace {
struct Tables {
    // Owns the types. The transparent comparison lets a string_view be looked up without making a
    // string.
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;
    std::unordered_map<std::type_index, ComponentType*> byType;
};
// Made on first use, so registrations from different source files work in whatever order their
// static initialisers run.
Tables& tables() {
    static Tables t;
    return t;
}
}  // namespace

ComponentType& ComponentRegistry::add(std::string name, std::type_index type) {
    Tables& t = tables();
    auto it = t.byName.find(name);
    // A repeated name gives back the first entry, and its C++ type stays as it was.
    if (it != t.byName.end()) return *it->second;
    auto ct = std::make_unique<ComponentType>();
    ct->name = name;
    ct->type = type;
    // Taken before ownership moves into the map; the object itself stays put, so byType can keep
    // this pointer.
    ComponentType* raw = ct.get();
    t.byName.emplace(std::move(name), std::move(ct));
    t.byType[type] = raw;
    return *raw;
}

const ComponentType* ComponentRegistry::byName(std::string_view name) {
    auto& m = tables().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::byType(std::type_index type) {
    auto& m = tables().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::all() {
    std::vector<const ComponentType*> out;
    for (auto& [n, t] : tables().byName) out.push_back(t.get());
    return out;
}

// When two bases share a field name, the earlier base wins. An own field replaces an inherited one
// in its place: inherited a, b with own b, c gives a, own b, c.
const std::vector<FieldDesc>& ComponentType::fields() const {
    if (!flattened_) {
        flat_.clear();
        for (auto& b : bases) {
            const ComponentType* bt = ComponentRegistry::byType(b);
            // A base that was never registered adds nothing.
            if (!bt) continue;
            for (auto& f : bt->fields()) {
                bool dup = false;
                for (auto& e : flat_) dup = dup || e.name == f.name;
                if (!dup) flat_.push_back(f);
            }
        }
        for (auto& f : ownFields) {
            bool replaced = false;
            for (auto& e : flat_)
                if (e.name == f.name) {
                    e = f;
                    replaced = true;
                }
            if (!replaced) flat_.push_back(f);
        }
        flattened_ = true;
    }
    return flat_;
}

const std::vector<KeptDesc>& ComponentType::kept() const {
    if (!keptFlattened_) {
        flatKept_.clear();
        // Replaces in place by name, so a later base wins over an earlier one here, unlike in
        // fields(), and own entries win over both.
        auto put = [this](const KeptDesc& k) {
            for (auto& e : flatKept_)
                if (e.name == k.name) {
                    e = k;
                    return;
                }
            flatKept_.push_back(k);
        };
        for (auto& b : bases)
            if (const ComponentType* bt = ComponentRegistry::byType(b))
                for (auto& k : bt->kept()) put(k);
        for (auto& k : ownKept) put(k);
        keptFlattened_ = true;
    }
    return flatKept_;
}

const FieldDesc* ComponentType::field(std::string_view name) const {
    for (auto& f : fields())
        if (f.name == name) return &f;
    return nullptr;
}

// Copies registered fields only; other members keep what the factory gave them. A reference is
// redirected only if its target is already in `remap`. Returns null for an unregistered type or
// one without a factory.
std::unique_ptr<Component> ComponentRegistry::clone(const Component& src, const RefRemap& remap) {
    const ComponentType* t = of(src);
    if (!t || !t->create) return nullptr;
    auto c = t->create();
    for (auto& f : t->fields()) f.copy(*c, src, remap);
    c->setEnabled(src.enabled());
    return c;
}

// ---- codecs ----

void FieldCodec<Color>::read(const Json& j, Color& v, FieldReader&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [&](size_t pos) -> int {
            auto d = [](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            int a = d(s[pos]), b = d(s[pos + 1]);
            if (a < 0 || b < 0) throw FieldError("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
            return a * 16 + b;
        };
        // Checked before any character is read, so each pair of digits that hex() reads lies
        // inside the string.
        if (s.size() != 7 && s.size() != 9) throw FieldError("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        if (s[0] != '#') throw FieldError("a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
        // "#ff8000" gives 255, 128 and 0, so about 1, 0.502 and 0, with alpha 1. A bad digit
        // throws before `v` changes.
        v = {hex(1) / 255.f, hex(3) / 255.f, hex(5) / 255.f, s.size() == 9 ? hex(7) / 255.f : 1.f};
        return;
    }
    auto f = detail::readFloats(j, 3, 4, "a colour [r, g, b] or [r, g, b, a] with values 0..1, or \"#rrggbb\"");
    v = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.f};
}

void FieldCodec<LayerMask>::read(const Json& j, LayerMask& v, FieldReader&) {
    if (j.is_number_integer()) {
        // Unsigned values are tested as unsigned, since a huge one read as int64_t could turn
        // negative.
        if (j.is_number_unsigned() ? j.get<uint64_t>() > 0xFFFFFFFFull : j.get<int64_t>() < 0 || j.get<int64_t>() > 0xFFFFFFFFll)
            throw FieldError("a list of layer names, \"Everything\", or a bit mask from 0 to 4294967295");
        v.bits = static_cast<uint32_t>(j.get<uint64_t>());
        return;
    }
    if (j.is_string() && j.get<std::string>() == "Everything") {
        v = LayerMask::all();
        return;
    }
    if (!j.is_array()) throw FieldError("a list of layer names");
    // Collected apart, so an unknown name leaves `v` as it was. Indices 0 and 5 give 1 | 32 = 33;
    // an empty list gives no layers.
    LayerMask m;
    for (auto& e : j) {
        if (!e.is_string()) throw FieldError("a list of layer names");
        int l = Layers::byName(e.get<std::string>());
        if (l < 0) throw FieldError("a known layer name (\"" + e.get<std::string>() + "\" is unknown)");
        m.bits |= 1u << l;
    }
    v = m;
}

Json FieldCodec<LayerMask>::write(const LayerMask& v, FieldWriter&) {
    if (v == LayerMask::all()) return "Everything";
    Json a = Json::array();
    for (int i = 0; i < 32; ++i)
        if (v.contains(i)) {
            std::string n = Layers::name(i);
            // A layer without a name cannot be listed, so the whole mask is written as a number,
            // which read() also accepts.
            if (n.empty()) return v.bits;
            a.push_back(n);
        }
    return a;
}

// Without a factory, clone() returns null for a Transform.
ENG_COMPONENT(Transform, "Transform", [](auto& t) { t.noFactory().engineType(); });

}  // namespace eng
