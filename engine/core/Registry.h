#pragma once
// The component registry: every component type registers its name and its fields next to its
// class. The same table loads scene files, clones templates and writes the state dump.
//
//   ENG_COMPONENT(Interactable, "Interactable", [](auto& t) {
//       t.field("isAllowToDrag", &Interactable::isAllowToDrag);
//   });
//   ENG_COMPONENT(CharacterManager, "CharacterManager", [](auto& t) { t.template inherit<Interactable>(); ... });
//
// Field values are converted by FieldCodec<T> (specialise it for new value kinds).
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

using Json = nlohmann::json;

// A field value of the wrong kind; `what()` says what was expected.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where references inside a cloned subtree go: original object id -> its copy.
struct RefRemap {
    std::unordered_map<uint64_t, Object*> map;
    static uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
    void add(const Object* from, Object* to) { map[key(from->id())] = to; }
    Object* find(ObjectId id) const {
        auto it = map.find(key(id));
        return it == map.end() ? nullptr : it->second;
    }
};

// Reading context, implemented by the scene loader. Resolvers throw FieldError when not found.
class FieldReader {
public:
    virtual ~FieldReader() = default;
    // "Room/Shelf/Point1" (relative to the file's top) -> object.
    virtual GameObject* resolveObject(const std::string& path) = 0;
    // An asset of a kind ("sprite", "sound", "animation", "controller", "template") by name.
    virtual std::shared_ptr<void> resolveAsset(const std::string& kind, const std::string& name) = 0;
};

// Writing context: how references are written back.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    virtual std::string pathOf(const GameObject& obj) = 0;
};

template <class T, class Enable = void>
struct FieldCodec;  // static void read(const Json&, T&, FieldReader&); static Json write(const T&, FieldWriter&);
                    // static void remap(T&, const RefRemap&);

// Enumerations name their values for scene files: specialise EnumNames<E>::values().
template <class E>
struct EnumNames;  // static const std::vector<std::pair<const char*, E>>& values();

// Assets referenced by name: a type with `static constexpr const char* kAssetKind` and `name()`.
template <class T>
concept AssetType = requires(const T& t) {
    { T::kAssetKind } -> std::convertible_to<const char*>;
    { t.name() } -> std::convertible_to<std::string>;
};

struct FieldDesc {
    std::string name;
    std::function<void(Component&, const Json&, FieldReader&)> read;
    std::function<Json(const Component&, FieldWriter&)> write;
    std::function<void(Component& dst, const Component& src, const RefRemap&)> copy;
};

// A piece of a component's state that a scene keeps between visits (see docs/room-memory.md):
// written with the field codecs, read back after the component's first run. `restore` may give the
// value its meaning (a locker shut with its contents locked) rather than only store it; it throws
// FieldError for a value that no longer fits.
struct KeptDesc {
    std::string name;
    std::function<Json(const Component&, FieldWriter&)> save;
    std::function<void(Component&, const Json&, FieldReader&)> restore;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty: cannot be created from files
    std::vector<FieldDesc> ownFields;
    std::vector<std::type_index> bases;  // inherited field tables, outermost first
    bool engineType = false;  // engine components: the dump writes their state, not only fields
    // Keys an engine component adds to its entry in the state dump (after "type" and "enabled").
    // Types without it get their registered fields under "fields". Inherited by registered subtypes
    // that have none of their own.
    std::function<void(const Component&, Json&)> dumpExtra;

    std::vector<KeptDesc> ownKept;
    // An object carrying this component, and everything below it, keeps nothing between visits:
    // it starts as authored every time (a door of the shell, an effect that never stops moving).
    bool startsAsAuthored = false;

    // Inherited fields first, then own fields, in declaration order.
    const std::vector<FieldDesc>& fields() const;
    const FieldDesc* field(std::string_view name) const;
    // The kept state, inherited first (an own entry of the same name replaces a base's).
    const std::vector<KeptDesc>& kept() const;

private:
    friend class ComponentRegistry;
    mutable std::vector<FieldDesc> flat_;
    mutable bool flattened_ = false;
    mutable std::vector<KeptDesc> flatKept_;
    mutable bool keptFlattened_ = false;
};

class ComponentRegistry {
public:
    static ComponentType& add(std::string name, std::type_index type);
    static const ComponentType* byName(std::string_view name);
    static const ComponentType* byType(std::type_index type);
    static const ComponentType* of(const Component& c) { return byType(typeid(c)); }
    static std::vector<const ComponentType*> all();
    // A copy of `src` (same type, fields copied, references remapped), not yet attached.
    static std::unique_ptr<Component> clone(const Component& src, const RefRemap& remap);
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string name) : t_(ComponentRegistry::add(std::move(name), typeid(T))) {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t_.create = [] {
                auto c = std::unique_ptr<Component>(new T());
                c->setHasUpdate(overridesUpdate<T>());
                c->setTakesPointer(overridesPointer<T>());
                return c;
            };
    }
    template <class F, class C>
    TypeBuilder& field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldDesc d;
        d.name = std::move(name);
        d.read = [member](Component& c, const Json& j, FieldReader& r) {
            FieldCodec<F>::read(j, static_cast<T&>(c).*member, r);
        };
        d.write = [member](const Component& c, FieldWriter& w) {
            return FieldCodec<F>::write(static_cast<const T&>(c).*member, w);
        };
        d.copy = [member](Component& dst, const Component& src, const RefRemap& m) {
            static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
            FieldCodec<F>::remap(static_cast<T&>(dst).*member, m);
        };
        t_.ownFields.push_back(std::move(d));
        return *this;
    }
    // A field kept behind accessors (value type V).
    template <class V>
    TypeBuilder& property(std::string name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
        FieldDesc d;
        d.name = std::move(name);
        d.read = [get, set](Component& c, const Json& j, FieldReader& r) {
            V v = get(static_cast<const T&>(c));
            FieldCodec<V>::read(j, v, r);
            set(static_cast<T&>(c), v);
        };
        d.write = [get](const Component& c, FieldWriter& w) { return FieldCodec<V>::write(get(static_cast<const T&>(c)), w); };
        d.copy = [get, set](Component& dst, const Component& src, const RefRemap& m) {
            V v = get(static_cast<const T&>(src));
            FieldCodec<V>::remap(v, m);
            set(static_cast<T&>(dst), v);
        };
        t_.ownFields.push_back(std::move(d));
        return *this;
    }
    // Kept state (KeptDesc): a member stored as it is...
    template <class F, class C>
    TypeBuilder& keep(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        KeptDesc d;
        d.name = std::move(name);
        d.save = [member](const Component& c, FieldWriter& w) {
            return FieldCodec<F>::write(static_cast<const T&>(c).*member, w);
        };
        d.restore = [member](Component& c, const Json& j, FieldReader& r) {
            F v = static_cast<T&>(c).*member;
            FieldCodec<F>::read(j, v, r);
            static_cast<T&>(c).*member = std::move(v);
        };
        t_.ownKept.push_back(std::move(d));
        return *this;
    }
    // ... or a value (kind V) read and given back through the component, which applies it.
    template <class V>
    TypeBuilder& keep(std::string name, std::function<V(const T&)> get, std::function<void(T&, const V&)> restore) {
        KeptDesc d;
        d.name = std::move(name);
        d.save = [get](const Component& c, FieldWriter& w) { return FieldCodec<V>::write(get(static_cast<const T&>(c)), w); };
        d.restore = [get, restore](Component& c, const Json& j, FieldReader& r) {
            V v = get(static_cast<const T&>(c));
            FieldCodec<V>::read(j, v, r);
            restore(static_cast<T&>(c), v);
        };
        t_.ownKept.push_back(std::move(d));
        return *this;
    }
    TypeBuilder& startsAsAuthored() {
        t_.startsAsAuthored = true;
        return *this;
    }
    template <class Base>
    TypeBuilder& inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        t_.bases.push_back(typeid(Base));
        return *this;
    }
    TypeBuilder& engineType() {
        t_.engineType = true;
        return *this;
    }
    // What the state dump writes for this type besides "type" and "enabled" (see ComponentType).
    TypeBuilder& dumpExtra(std::function<void(const T&, Json&)> fn) {
        t_.dumpExtra = [fn = std::move(fn)](const Component& c, Json& out) { fn(static_cast<const T&>(c), out); };
        return *this;
    }
    // Types that are not created from files (abstract bases, Transform).
    TypeBuilder& noFactory() {
        t_.create = nullptr;
        return *this;
    }
    ComponentType& type() { return t_; }

private:
    ComponentType& t_;
};

#define ENG_COMPONENT(Type, Name, ...)                                               \
    static const bool ENG_CONCAT(engComponentReg_, __LINE__) = [] {                  \
        ::eng::TypeBuilder<Type> builder_(Name);                                     \
        auto fn_ = __VA_ARGS__;                                                      \
        fn_(builder_);                                                               \
        return true;                                                                 \
    }()
#ifndef ENG_CONCAT
#define ENG_CONCAT_(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_(a, b)
#endif

// ---- codecs of the basic value kinds ----

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void read(const Json& j, T& v, FieldReader&) {
        if (!j.is_number()) throw FieldError("a number");
        if constexpr (std::is_integral_v<T>) {
            using L = std::numeric_limits<T>;
            auto range = [] {
                return "a whole number from " + std::to_string(static_cast<long long>(L::min())) + " to " +
                       std::to_string(static_cast<unsigned long long>(L::max()));
            };
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                if (u > static_cast<uint64_t>(L::max())) throw FieldError(range());
                v = static_cast<T>(u);
            } else if (j.is_number_integer()) {
                auto s = j.get<int64_t>();
                if (std::cmp_less(s, L::min()) || std::cmp_greater(s, L::max())) throw FieldError(range());
                v = static_cast<T>(s);
            } else {
                // Checked before any cast: converting an out-of-range double is undefined.
                double d = j.get<double>();
                if (!std::isfinite(d) || d != std::floor(d)) throw FieldError("a whole number");
                if (d < static_cast<double>(L::min()) || d >= std::ldexp(1.0, L::digits)) throw FieldError(range());
                v = static_cast<T>(d);
            }
        } else {
            double d = j.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
                throw FieldError("a number within range");
            v = static_cast<T>(d);
        }
    }
    static Json write(const T& v, FieldWriter&) { return v; }
    static void remap(T&, const RefRemap&) {}
};

template <>
struct FieldCodec<bool> {
    static void read(const Json& j, bool& v, FieldReader&) {
        if (!j.is_boolean()) throw FieldError("true or false");
        v = j.get<bool>();
    }
    static Json write(const bool& v, FieldWriter&) { return v; }
    static void remap(bool&, const RefRemap&) {}
};

template <>
struct FieldCodec<std::string> {
    static void read(const Json& j, std::string& v, FieldReader&) {
        if (!j.is_string()) throw FieldError("a string");
        v = j.get<std::string>();
    }
    static Json write(const std::string& v, FieldWriter&) { return v; }
    static void remap(std::string&, const RefRemap&) {}
};

namespace detail {
inline std::vector<float> readFloats(const Json& j, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) throw FieldError(what);
    std::vector<float> out;
    for (auto& e : j) {
        if (!e.is_number()) throw FieldError(what);
        double d = e.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            throw FieldError(std::string(what) + " with numbers within range");
        out.push_back(static_cast<float>(d));
    }
    return out;
}
}  // namespace detail

template <>
struct FieldCodec<Vec2> {
    static void read(const Json& j, Vec2& v, FieldReader&) {
        auto f = detail::readFloats(j, 2, 2, "[x, y]");
        v = {f[0], f[1]};
    }
    static Json write(const Vec2& v, FieldWriter&) { return Json::array({v.x, v.y}); }
    static void remap(Vec2&, const RefRemap&) {}
};

template <>
struct FieldCodec<Vec3> {
    static void read(const Json& j, Vec3& v, FieldReader&) {
        auto f = detail::readFloats(j, 2, 3, "[x, y] or [x, y, z]");
        v = {f[0], f[1], f.size() > 2 ? f[2] : 0.f};
    }
    static Json write(const Vec3& v, FieldWriter&) { return Json::array({v.x, v.y, v.z}); }
    static void remap(Vec3&, const RefRemap&) {}
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void read(const Json& j, Color& v, FieldReader&);
    static Json write(const Color& v, FieldWriter&) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void remap(Color&, const RefRemap&) {}
};

// Rotations are written as Euler degrees [x, y, z] (or one number: z).
template <>
struct FieldCodec<Quat> {
    static void read(const Json& j, Quat& v, FieldReader&) {
        if (j.is_number()) {
            auto f = detail::readFloats(Json::array({j}), 1, 1, "Euler degrees [x, y, z] or a number (z)");
            v = Quat::euler(0, 0, f[0]);
            return;
        }
        auto f = detail::readFloats(j, 3, 3, "Euler degrees [x, y, z] or a number (z)");
        v = Quat::euler(f[0], f[1], f[2]);
    }
    static Json write(const Quat& v, FieldWriter&) {
        Vec3 e = v.eulerAngles();
        return Json::array({e.x, e.y, e.z});
    }
    static void remap(Quat&, const RefRemap&) {}
};

// Layer masks: a list of layer names (or a number of bits).
template <>
struct FieldCodec<LayerMask> {
    static void read(const Json& j, LayerMask& v, FieldReader&);
    static Json write(const LayerMask& v, FieldWriter&);
    static void remap(LayerMask&, const RefRemap&) {}
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(const Json& j, E& v, FieldReader&) {
        std::string expected = "one of";
        for (auto& [n, e] : EnumNames<E>::values()) expected += std::string(" \"") + n + "\"";
        if (!j.is_string()) throw FieldError(expected);
        for (auto& [n, e] : EnumNames<E>::values())
            if (j.get<std::string>() == n) {
                v = e;
                return;
            }
        throw FieldError(expected);
    }
    static Json write(const E& v, FieldWriter&) {
        for (auto& [n, e] : EnumNames<E>::values())
            if (e == v) return n;
        return static_cast<int>(v);
    }
    static void remap(E&, const RefRemap&) {}
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void read(const Json& j, std::vector<T>& v, FieldReader& r) {
        if (!j.is_array()) throw FieldError("a list");
        std::vector<T> out;
        out.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            T e{};
            try {
                FieldCodec<T>::read(j[i], e, r);
            } catch (const FieldError& err) {
                throw FieldError("list item " + std::to_string(i) + ": " + err.what());
            }
            out.push_back(std::move(e));
        }
        v = std::move(out);
    }
    static Json write(const std::vector<T>& v, FieldWriter& w) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::write(e, w));  // const&: also std::vector<bool>
        return a;
    }
    static void remap(std::vector<T>& v, const RefRemap& m) {
        if constexpr (!std::is_same_v<T, bool>)
            for (auto& e : v) FieldCodec<T>::remap(e, m);
    }
};

// References: an object by path ("Room/Shelf"), or a component of an object by
// "Room/Shelf:TypeName" (or just "Room/Shelf": the first component of the field's type). When an
// object has several components of one type, "Room/Shelf:TypeName[1]" names the second. null: none.
namespace detail {
// Splits "Type[2]" into "Type" and 2; plain "Type" gives index 0. False when the brackets are malformed.
inline bool splitIndexed(const std::string& s, std::string& base, size_t& index) {
    base = s;
    index = 0;
    if (s.empty() || s.back() != ']') return true;
    auto open = s.rfind('[');
    if (open == std::string::npos || open + 2 > s.size() - 1) return false;
    size_t n = 0;
    for (size_t i = open + 1; i + 1 < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9' || n > 100000) return false;
        n = n * 10 + size_t(s[i] - '0');
    }
    base = s.substr(0, open);
    index = n;
    return true;
}
}  // namespace detail

template <class T>
struct FieldCodec<Ref<T>> {
    static void read(const Json& j, Ref<T>& v, FieldReader& r) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) throw FieldError("an object path or null");
        std::string s = j.get<std::string>();
        std::string path = s, typeName;
        if constexpr (!std::is_same_v<T, GameObject>) {
            auto colon = s.rfind(':');
            if (colon != std::string::npos) {
                path = s.substr(0, colon);
                typeName = s.substr(colon + 1);
            }
        }
        GameObject* obj = r.resolveObject(path);
        if (!obj) throw FieldError("an object path that exists (\"" + path + "\" was not found)");
        if constexpr (std::is_same_v<T, GameObject>) {
            v = obj;
        } else {
            std::string wanted;
            size_t index = 0;
            if (!detail::splitIndexed(typeName, wanted, index))
                throw FieldError("\"path:Type\" or \"path:Type[i]\" (\"" + typeName + "\" is malformed)");
            T* found = nullptr;
            for (auto& c : obj->components()) {
                auto* t = dynamic_cast<T*>(c.get());
                if (!t) continue;
                if (!wanted.empty()) {
                    const ComponentType* ct = ComponentRegistry::of(*c);
                    if (!ct || ct->name != wanted) continue;
                    if (index > 0) {
                        --index;
                        continue;
                    }
                }
                found = t;
                break;
            }
            if (!found)
                throw FieldError("a component" + (typeName.empty() ? std::string() : " \"" + typeName + "\"") +
                                 " of the right type on \"" + path + "\"");
            v = found;
        }
    }
    static Json write(const Ref<T>& v, FieldWriter& w) {
        T* p = v.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return w.pathOf(*p);
        } else if constexpr (std::is_same_v<T, Transform>) {
            return w.pathOf(p->gameObject());
        } else {
            const ComponentType* ct = ComponentRegistry::of(*p);
            std::string name = ct ? ct->name : std::string("?");
            // The n-th component of its type on the object is written with [n] (n > 0).
            size_t before = 0;
            for (auto& c : p->gameObject().components()) {
                if (c.get() == static_cast<const Component*>(p)) break;
                if (const ComponentType* other = ComponentRegistry::of(*c); other && other == ct) ++before;
            }
            if (before > 0) name += "[" + std::to_string(before) + "]";
            return w.pathOf(p->gameObject()) + ":" + name;
        }
    }
    static void remap(Ref<T>& v, const RefRemap& m) {
        if (Object* o = m.find(v.id())) v = dynamic_cast<T*>(o);
    }
};

template <AssetType T>
struct FieldCodec<std::shared_ptr<T>> {
    static void read(const Json& j, std::shared_ptr<T>& v, FieldReader& r) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) throw FieldError(std::string("a ") + T::kAssetKind + " name or null");
        v = std::static_pointer_cast<T>(r.resolveAsset(T::kAssetKind, j.get<std::string>()));
        if (!v) throw FieldError(std::string("a ") + T::kAssetKind + " that exists");
    }
    static Json write(const std::shared_ptr<T>& v, FieldWriter&) {
        if (!v) return nullptr;
        return v->name();
    }
    static void remap(std::shared_ptr<T>&, const RefRemap&) {}
};

}  // namespace eng
