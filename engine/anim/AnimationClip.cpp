/*
 * Builds animation clips and animator controllers from JSON files and registers both as asset
 * kinds. The load() functions resolve a file and parse its text; for a clip, fromJson() then runs
 * readClip(), which hands each track to readTrack() and each event to readEvent(). These readers
 * report bad input by throwing ClipError with the path of the field, and fromJson() turns that
 * into an error string and a null result. A controller fetches its clips by name through Assets,
 * so the clip kind must be registered by then.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Assets.h"

namespace eng {
namespace {

// Carries "field: what was expected" out of the nested readers; fromJson() catches it and puts the
// origin of the JSON in front.
struct ClipError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The colour codec needs a reader; colours reference nothing.
class NoReferences : public FieldReader {
public:
    GameObject* resolveObject(const std::string&) override { return nullptr; }
    std::shared_ptr<void> resolveAsset(const std::string&, const std::string&) override { return nullptr; }
};

// Refuses unknown names, so a misspelt optional field such as "lop" is an error instead of
// silently leaving the default. An empty `where` means the top level, where the key is printed
// without a leading dot.
void checkFields(const Json& obj, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) throw ClipError(where + ": expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
        if (!ok) throw ClipError((where.empty() ? "" : where + ".") + it.key() + ": unknown field");
    }
}

std::string join(const std::string& where, const std::string& field) { return where.empty() ? field : where + "." + field; }

float timeValue(const Json& j, const std::string& field) {
    // Written as !(x >= 0) so that NaN, which fails every ordered comparison, is refused along
    // with negative numbers.
    if (!j.is_number() || !(j.get<double>() >= 0) || !std::isfinite(j.get<double>()))
        throw ClipError(field + ": expected a time in seconds (0 or more)");
    return j.get<float>();
}

// defaultZ fills in for a missing third number: 0 for a position, 1 for a scale, so the scale [2,
// 2] becomes (2, 2, 1) and does not flatten z.
void readVector(const Json& v, AnimKey& k, const std::string& field, float defaultZ) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3 || !std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); }))
        throw ClipError(field + ": expected [x, y] or [x, y, z]");
    k.v[0] = v[0].get<float>();
    k.v[1] = v[1].get<float>();
    k.v[2] = v.size() > 2 ? v[2].get<float>() : defaultZ;
}

// Fills k from one JSON value and may also change track.property. A rotation track arrives as
// Rotation; its first key settles whether it stays that (three angles) or becomes RotationZ (one
// number), and later keys must match. With keys [[0, 0], [1, [0, 0, 90]]] the first makes the
// track RotationZ and the second throws.
void readKeyValue(const Json& v, AnimTrack& track, AnimKey& k, const std::string& field, bool firstKey) {
    switch (track.property) {
        case AnimProperty::Position: readVector(v, k, field, 0.f); break;
        case AnimProperty::Scale: readVector(v, k, field, 1.f); break;
        case AnimProperty::Rotation:
        case AnimProperty::RotationZ:
            if (v.is_number()) {
                if (!firstKey && track.property == AnimProperty::Rotation)
                    throw ClipError(field + ": every key of a track gives the same kind of rotation");
                track.property = AnimProperty::RotationZ;
                k.v[2] = v.get<float>();
            } else {
                if (!firstKey && track.property == AnimProperty::RotationZ)
                    throw ClipError(field + ": every key of a track gives the same kind of rotation");
                if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); }))
                    throw ClipError(field + ": expected degrees (a number for z, or [x, y, z])");
                track.property = AnimProperty::Rotation;
                for (int i = 0; i < 3; ++i) k.v[i] = v[static_cast<size_t>(i)].get<float>();
            }
            break;
        case AnimProperty::Sprite:
            // Null is a valid key: k.sprite stays empty, and playing it clears the renderer's
            // sprite.
            if (v.is_null()) break;
            if (!v.is_string()) throw ClipError(field + ": expected a sprite name or null");
            {
                std::string err;
                k.sprite = Assets::get<Sprite>(v.get<std::string>(), &err);
                if (!k.sprite) throw ClipError(field + ": sprite \"" + v.get<std::string>() + "\" cannot be loaded (" + err + ")");
            }
            break;
        case AnimProperty::Color: {
            Color c;
            NoReferences none;
            // A FieldError would pass the handler in fromJson(), so it is rethrown as a ClipError
            // with the field in front.
            try {
                FieldCodec<Color>::read(v, c, none);
            } catch (const FieldError& e) {
                throw ClipError(field + ": expected " + e.what());
            }
            k.v[0] = c.r;
            k.v[1] = c.g;
            k.v[2] = c.b;
            k.v[3] = c.a;
            break;
        }
        case AnimProperty::Active:
            if (!v.is_boolean()) throw ClipError(field + ": expected true or false");
            k.v[0] = v.get<bool>() ? 1.f : 0.f;
            break;
    }
}

AnimTrack readTrack(const Json& t, const std::string& where) {
    checkFields(t, where, {"path", "property", "interpolation", "keys"});
    AnimTrack track;
    if (auto it = t.find("path"); it != t.end()) {
        if (!it->is_string()) throw ClipError(join(where, "path") + ": expected a relative object path such as \"Arm/Hand\"");
        track.path = it->get<std::string>();
    }
    // RotationZ has no name of its own here; readKeyValue() picks it from the form of the first
    // key.
    static const std::pair<const char*, AnimProperty> props[] = {
        {"position", AnimProperty::Position}, {"rotation", AnimProperty::Rotation}, {"scale", AnimProperty::Scale},
        {"sprite", AnimProperty::Sprite},     {"color", AnimProperty::Color},       {"active", AnimProperty::Active}};
    auto pit = t.find("property");
    bool found = false;
    if (pit != t.end() && pit->is_string())
        for (auto& [n, p] : props)
            if (pit->get<std::string>() == n) {
                track.property = p;
                found = true;
            }
    if (!found)
        throw ClipError(join(where, "property") +
                        ": expected one of \"position\", \"rotation\", \"scale\", \"sprite\", \"color\", \"active\"");
    if (auto it = t.find("interpolation"); it != t.end()) {
        if (*it == "step")
            track.stepped = true;
        else if (*it != "linear")
            throw ClipError(join(where, "interpolation") + ": expected \"linear\" or \"step\"");
    }
    // Overrides even an explicit "linear", since a sprite or a flag has no value halfway between
    // two keys.
    if (track.property == AnimProperty::Sprite || track.property == AnimProperty::Active) track.stepped = true;
    auto kit = t.find("keys");
    // Later code relies on there being at least one key: readClip() and locate() take front() or
    // back() of the list without checking.
    if (kit == t.end() || !kit->is_array() || kit->empty())
        throw ClipError(join(where, "keys") + ": expected a list of [time, value] with at least one key");
    for (size_t i = 0; i < kit->size(); ++i) {
        std::string field = join(where, "keys[" + std::to_string(i) + "]");
        const Json& k = (*kit)[i];
        if (!k.is_array() || k.size() != 2) throw ClipError(field + ": expected [time, value]");
        AnimKey key;
        key.time = timeValue(k[0], field);
        // Equal times are allowed and make a jump: with keys at 0, 0.5, 0.5 and 1, locate() picks
        // the second 0.5 key when the time is exactly 0.5. A time going backwards is refused
        // because the binary search in locate() needs sorted keys.
        if (!track.keys.empty() && key.time < track.keys.back().time) throw ClipError(field + ": keys must be in time order");
        readKeyValue(k[1], track, key, field, i == 0);
        track.keys.push_back(std::move(key));
    }
    return track;
}

// Checks only the form of an event. Whether the path names an object is settled when the event
// fires. Parameters left out keep the defaults of AnimEvent.
AnimEvent readEvent(const Json& e, const std::string& where) {
    checkFields(e, where, {"time", "function", "path", "int", "float", "string"});
    AnimEvent ev;
    if (!e.contains("time")) throw ClipError(join(where, "time") + ": required");
    ev.time = timeValue(e["time"], join(where, "time"));
    if (!e.contains("function") || !e["function"].is_string() || e["function"].get<std::string>().empty())
        throw ClipError(join(where, "function") + ": expected the name of the method to call");
    ev.function = e["function"].get<std::string>();
    if (auto it = e.find("path"); it != e.end()) {
        if (!it->is_string()) throw ClipError(join(where, "path") + ": expected the path of an object under the animated one");
        ev.path = it->get<std::string>();
    }
    if (auto it = e.find("int"); it != e.end()) {
        if (!it->is_number_integer()) throw ClipError(join(where, "int") + ": expected a whole number");
        ev.intParameter = it->get<int>();
    }
    if (auto it = e.find("float"); it != e.end()) {
        if (!it->is_number()) throw ClipError(join(where, "float") + ": expected a number");
        ev.floatParameter = it->get<float>();
    }
    if (auto it = e.find("string"); it != e.end()) {
        if (!it->is_string()) throw ClipError(join(where, "string") + ": expected a string");
        ev.stringParameter = it->get<std::string>();
    }
    return ev;
}

// Reads tracks and events before the length, because without a "length" field the clip ends at its
// latest key or event. With the last key at 1.5 and an event at 2 the length is 2; with neither
// tracks nor events it is 0, which ClipPlayback::step() plays as a pose.
void readClip(const Json& j, AnimationClip& clip) {
    checkFields(j, "", {"length", "loop", "tracks", "events"});
    if (auto it = j.find("loop"); it != j.end()) {
        if (!it->is_boolean()) throw ClipError("loop: expected true or false");
        clip.loop = it->get<bool>();
    }
    if (auto it = j.find("tracks"); it != j.end()) {
        if (!it->is_array()) throw ClipError("tracks: expected a list");
        for (size_t i = 0; i < it->size(); ++i) clip.tracks.push_back(readTrack((*it)[i], "tracks[" + std::to_string(i) + "]"));
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array()) throw ClipError("events: expected a list");
        for (size_t i = 0; i < it->size(); ++i) clip.events.push_back(readEvent((*it)[i], "events[" + std::to_string(i) + "]"));
    }
    float last = 0;
    for (auto& t : clip.tracks) last = std::max(last, t.keys.back().time);
    for (auto& e : clip.events) last = std::max(last, e.time);
    if (auto it = j.find("length"); it != j.end()) {
        clip.length = timeValue(*it, "length");
        // Playback never passes the end, so a later event could not fire. A later track key is
        // accepted: with length 1 and keys at 0 and 2, a linear track just stops halfway. This
        // runs before the sort, so that the index in the message is the one in the file.
        for (size_t i = 0; i < clip.events.size(); ++i)
            if (clip.events[i].time > clip.length)
                throw ClipError("events[" + std::to_string(i) + "].time: after the end of the clip (length " +
                                std::to_string(clip.length) + ")");
    } else {
        clip.length = last;
    }
    // ClipPlayback::fire() stops at the first event past its range and so needs time order. The
    // stable sort keeps events of equal time in file order.
    std::stable_sort(clip.events.begin(), clip.events.end(), [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
}

// j is assigned only when the whole text parses, and a syntax error comes back in `error` instead
// of as an exception.
bool parseFile(const std::filesystem::path& file, Json& j, std::string& error) {
    std::string text;
    if (!Assets::readText(file, text, error)) return false;
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = file.string() + ": not valid JSON (" + e.what() + ")";
        return false;
    }
    return true;
}

}  // namespace

std::string AnimationClip::stateName() const {
    auto slash = name_.rfind('/');
    return slash == std::string::npos ? name_ : name_.substr(slash + 1);
}

// A clip that fails halfway is dropped whole, so callers never get one with only some of its
// tracks.
std::shared_ptr<AnimationClip> AnimationClip::fromJson(const Json& j, const std::string& name, const std::string& where,
                                                       std::string& error) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = name;
    try {
        readClip(j, *clip);
    } catch (const ClipError& e) {
        error = where + ": " + e.what();
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::load(const std::string& name, std::string& error) {
    std::filesystem::path file = Assets::resolve("animations", name, ".json", error);
    if (file.empty()) return nullptr;
    Json j;
    if (!parseFile(file, j, error)) return nullptr;
    return fromJson(j, name, file.string(), error);
}

// The first match in list order wins. With "girl/Wave" and then "boy/Wave" in one controller,
// "Wave" finds the girl clip, and the other is reached only by its full name.
std::shared_ptr<AnimationClip> AnimatorController::find(const std::string& state) const {
    for (auto& c : clips)
        if (c && (c->stateName() == state || c->name() == state)) return c;
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::load(const std::string& name, std::string& error) {
    std::filesystem::path file = Assets::resolve("animations", name, ".controller.json", error);
    if (file.empty()) return nullptr;
    Json j;
    if (!parseFile(file, j, error)) return nullptr;
    auto ctl = std::make_shared<AnimatorController>();
    ctl->name_ = name;
    if (!j.is_object() || !j.contains("clips") || !j["clips"].is_array() || j["clips"].empty() || j.size() != 1) {
        error = file.string() + ": clips: expected {\"clips\": [\"Idle\", ...]} with at least one clip name";
        return nullptr;
    }
    const Json& list = j["clips"];
    for (size_t i = 0; i < list.size(); ++i) {
        std::string field = file.string() + ": clips[" + std::to_string(i) + "]";
        if (!list[i].is_string()) {
            error = field + ": expected a clip name";
            return nullptr;
        }
        std::string err;
        // One clip that fails makes the whole controller fail, with the clip's index in the
        // message.
        auto clip = Assets::get<AnimationClip>(list[i].get<std::string>(), &err);
        if (!clip) {
            error = field + ": " + err;
            return nullptr;
        }
        ctl->clips.push_back(std::move(clip));
    }
    return ctl;
}

namespace {
// The lambda runs for its side effect, during static initialisation; the bool only gives it
// something to initialise. The loaders return shared_ptr<void>, which still deletes the object as
// its real type.
const bool registered = [] {
    Assets::registerKind(AnimationClip::kAssetKind, [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        return AnimationClip::load(name, error);
    });
    Assets::registerKind(AnimatorController::kAssetKind, [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        return AnimatorController::load(name, error);
    });
    return true;
}();
}  // namespace

}  // namespace eng
