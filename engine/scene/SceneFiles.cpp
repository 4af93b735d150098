/*
 * Turns JSON text into detached object trees, for scenes and for templates, and reads the build
 * list. Text is parsed first; then a Builder creates the whole tree while queueing field values
 * and overrides, and readAll() fills those in once every object exists. Errors found in a valid
 * document are thrown as a LoadFailure holding a JSON pointer, and the entry points catch it and
 * let format() walk the text again for line and column. Placing a template goes through Assets,
 * whose loader here runs a nested build with its own Builder; the nested loads share the stack in
 * templatesLoading() to detect cycles. install() hands the loaders over, so it has to run before
 * scenes are loaded by name.
 */
#include "engine/scene/SceneFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string_view>

#include "engine/core/Instantiate.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ObjectPath.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {

// Objects nest at most this deep in one file (keeps every walk over the tree shallow).
constexpr int kMaxDepth = 64;

// A JSON pointer as tokens ("objects", "3", "components", "0", "size"): where an error is.
using Pointer = std::vector<std::string>;

// Returns an extended copy, so the caller's pointer can go on being used for the next key or list
// item.
Pointer sub(const Pointer& p, std::string token) {
    Pointer out = p;
    out.push_back(std::move(token));
    return out;
}
Pointer sub(const Pointer& p, size_t index) { return sub(p, std::to_string(index)); }

// A semantic error in a file, turned into one message by format().
struct LoadFailure {
    // An empty pointer stands for the whole document, which locate() turns into the start of the
    // root value.
    Pointer at;
    // Path of the object, such as "Room/Door". This and the next two may be empty, and format()
    // then leaves them out of the message.
    std::string object;
    std::string component;
    std::string field;
    std::string message;
    bool atKey = false;  // point at the key of the last token rather than at its value
};

// Always throws, so the code after a failed check may rely on what was checked. LoadFailure does
// not derive from std::exception, so each entry point needs a handler of its own for it.
[[noreturn]] void fail(const Pointer& at, const std::string& object, std::string message, std::string component = {},
                       std::string field = {}) {
    throw LoadFailure{at, object, std::move(component), std::move(field), std::move(message)};
}
// An error about a key itself (unknown keys and fields).
[[noreturn]] void failKey(const Pointer& at, const std::string& object, std::string message, std::string component = {}) {
    throw LoadFailure{at, object, std::move(component), {}, std::move(message), true};
}

// ---------------------------------------------------------------------------------------------
// Positions in the text. nlohmann's values carry no positions, so on error the text (known to be
// valid JSON by then) is walked again to the value a pointer names.

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Comments count as space because the parser was told to ignore them; without this the walk would
// stop at the first comment. A line comment ends at its newline, which the next round skips, and
// an unclosed block comment runs to the end of the text. A lone '/' is left where it is.
size_t skipSpace(const std::string& s, size_t i) {
    while (i < s.size()) {
        if (isSpace(s[i])) {
            ++i;
        } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            i = e == std::string::npos ? s.size() : e + 2;
        } else {
            break;
        }
    }
    return i;
}

// Expects s[i] to be the opening quote and returns the offset just past the closing one. A
// backslash takes the next character with it, so an escaped quote does not end the string: for the
// six characters "a\"b" at offset 0 the result is 6.
size_t skipString(const std::string& s, size_t i) {
    ++i;  // the opening quote
    while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
    // A backslash as the last character can push i past the end, hence the clamp.
    return std::min(i + 1, s.size());
}

// Returns the offset just past the value that starts at or after i. A number or word ends at
// space, a comma, a closing bracket, or a '/' where a comment follows directly.
size_t skipValue(const std::string& s, size_t i) {
    i = skipSpace(s, i);
    if (i >= s.size()) return i;
    if (s[i] == '"') return skipString(s, i);
    if (s[i] == '{' || s[i] == '[') {
        int depth = 0;  // counted, not recursed: files may nest deeply
        while (i < s.size()) {
            char c = s[i];
            // Brackets inside a string must not change the depth, so strings are skipped whole,
            // keys included.
            if (c == '"') {
                i = skipString(s, i);
                continue;
            }
            if (c == '/') {
                size_t j = skipSpace(s, i);
                // An unchanged offset means the '/' opened no comment; falling through to ++i
                // below keeps the loop moving.
                if (j != i) {
                    i = j;
                    continue;
                }
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                // One counter serves both kinds of bracket, since in valid JSON they close in
                // matching order.
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return i;
    }
    while (i < s.size() && !isSpace(s[i]) && s[i] != ',' && s[i] != ']' && s[i] != '}' && s[i] != '/') ++i;
    return i;
}

// `raw` still has its quotes. Most keys only need them cut off; one with a backslash goes through
// the parser, so that a key written with escapes equals the decoded token it is compared with. If
// that fails the raw text is returned, which at worst matches nothing.
std::string decodeKey(const std::string& raw) {
    if (raw.find('\\') == std::string::npos) return raw.size() >= 2 ? raw.substr(1, raw.size() - 2) : std::string();
    try {
        return Json::parse(raw).get<std::string>();
    } catch (const std::exception&) {
        return raw;
    }
}

// Byte offset of the value at `at` (or of its key), or of the deepest enclosing value that exists.
size_t locate(const std::string& s, const Pointer& at, bool atKey) {
    // pos is the start of the deepest value reached so far, and each early return below hands it
    // back. Leading comments are skipped, so an empty pointer gives the root value itself.
    size_t pos = skipSpace(s, 0);
    for (size_t t = 0; t < at.size(); ++t) {
        const std::string& tok = at[t];
        if (pos >= s.size()) return pos;
        if (s[pos] == '{') {
            size_t i = pos + 1, found = std::string::npos, foundKey = 0;
            // One round per member: key, colon, value, comma. Anything else, the closing brace
            // included, ends the loop.
            while (true) {
                i = skipSpace(s, i);
                if (i >= s.size() || s[i] != '"') break;
                size_t keyStart = i, keyEnd = skipString(s, i);
                std::string key = decodeKey(s.substr(i, keyEnd - i));
                i = skipSpace(s, keyEnd);
                if (i >= s.size() || s[i] != ':') break;
                i = skipSpace(s, i + 1);
                if (key == tok) {  // the last duplicate wins, as in the parsed value
                    found = i;
                    foundKey = keyStart;
                }
                i = skipSpace(s, skipValue(s, i));
                if (i >= s.size() || s[i] != ',') break;
                ++i;
            }
            // The key is absent, for instance when the error is that "scenes" was left out; the
            // enclosing object's opening brace is the closest place to show.
            if (found == std::string::npos) return pos;
            // Only the last token may be answered with its key; for the earlier ones the walk has
            // to go on into the value.
            if (atKey && t + 1 == at.size()) return foundKey;
            pos = found;
        } else if (s[pos] == '[') {
            size_t want = 0;
            for (char c : tok) {
                // The limit is tested before each multiplication, so `want` stays below about a
                // billion and cannot overflow. A token that is not a number cannot index a list,
                // so the list itself is reported.
                if (c < '0' || c > '9' || want > 100000000) return pos;
                want = want * 10 + size_t(c - '0');
            }
            size_t i = skipSpace(s, pos + 1);
            // Steps over `want` values with their commas: for index 2, two values are skipped and
            // i ends on the third. A list that is too short returns its own start.
            for (size_t k = 0; k < want; ++k) {
                i = skipSpace(s, skipValue(s, i));
                if (i >= s.size() || s[i] != ',') return pos;
                i = skipSpace(s, i + 1);
            }
            // Reached with ']' for index 0 of an empty list.
            if (i >= s.size() || s[i] == ']') return pos;
            pos = i;
        } else {
            // A plain value has nothing below it, so the remaining tokens cannot be followed.
            return pos;
        }
    }
    return pos;
}

std::string lineCol(const std::string& s, size_t offset) {
    offset = std::min(offset, s.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (s[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return std::to_string(line) + ":" + std::to_string(offset - lineStart + 1);
}

// "[json.exception.parse_error.101] parse error at line 2, column 5: syntax error ..." -> "syntax error ...".
std::string parseDetail(const std::string& what) {
    // The search text has a space, so it does not match the "parse_error" inside the brackets.
    // Messages without it only lose their bracketed prefix.
    size_t p = what.find("parse error");
    if (p != std::string::npos) {
        size_t colon = what.find(": ", p);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// The parser reports where it stopped (just past the token it could not use); point at the
// token's start instead, which is where an editor should put the cursor.
size_t tokenStart(const std::string& s, size_t bytesRead) {
    // bytesRead is a count, so the last byte read sits at bytesRead - 1. Zero, or a count past the
    // end as can happen when the text stops too early, has no such byte and is clamped to the text
    // instead.
    if (bytesRead == 0 || bytesRead > s.size()) return std::min(bytesRead, s.size());
    size_t k = bytesRead - 1;
    auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'; };
    // The last byte read closes a string, so walk back to the nearest quote without a backslash
    // before it. In {"a" "b"} the parser stops after 8 bytes; k is 7, and the walk ends at offset
    // 5, where "b" opens.
    if (s[k] == '"' && k > 0) {
        size_t q = k - 1;
        while (q > 0 && !(s[q] == '"' && s[q - 1] != '\\')) --q;
        if (s[q] == '"') return q;
    } else if (wordChar(s[k])) {
        while (k > 0 && wordChar(s[k - 1])) --k;
    }
    return k;
}

// Returns false with `error` set when the text is not JSON; on success `error` is left alone.
// Comments are accepted, which is why the position helpers above have to skip them as well.
bool parseText(const std::string& text, const std::string& label, Json& out, std::string& error) {
    try {
        out = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
        return true;
    } catch (const Json::parse_error& e) {
        // Only a parse_error carries a byte position. Its handler has to come before the general
        // one, which would catch it too and lose that position.
        error = label + ":" + lineCol(text, tokenStart(text, e.byte)) + ": invalid JSON: " + parseDetail(e.what());
    } catch (const std::exception& e) {
        error = label + ": invalid JSON: " + parseDetail(e.what());
    }
    return false;
}

// Builds, for example, label:3:9: object "Room", field "size": expected a number. `text` must be
// the same text the document was parsed from, as the position is found by walking it again.
std::string format(const std::string& text, const std::string& label, const LoadFailure& f) {
    std::string where;
    auto add = [&](const char* what, const std::string& v) {
        if (v.empty()) return;
        where += where.empty() ? "" : ", ";
        where += std::string(what) + " \"" + v + "\"";
    };
    add("object", f.object);
    add("component", f.component);
    add("field", f.field);
    return label + ":" + lineCol(text, locate(text, f.at, f.atKey)) + ": " + where + (where.empty() ? "" : ": ") + f.message;
}

// ---------------------------------------------------------------------------------------------
// Suggestions for misspelt names.

size_t editDistance(std::string_view a, std::string_view b) {
    // Levenshtein distance with a single row of the table: row[j] is the distance between the
    // first i characters of a and the first j of b. A swap of two letters costs 2, so "tga" and
    // "tag" are 2 apart.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // row[j] still holds the value of the row above; it is kept because it becomes the
            // diagonal neighbour of the next column once row[j] is overwritten.
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// Returns a ready-made suffix for an error message, or an empty string when nothing is close
// enough, so callers can append it unchecked. Words over 64 characters are passed over to bound
// the work.
std::string suggest(const std::string& word, const std::vector<std::string>& candidates) {
    if (word.size() > 64) return {};
    std::string best;
    // The allowed distance is a third of the word's length, held between 1 and 3, and one is added
    // because the comparison below is strict. "scal" has 4 letters, so 1 edit is allowed and
    // "scale" is found; a word of 9 or more letters allows 3. Among equally close candidates the
    // first one wins.
    size_t bestD = std::max<size_t>(1, std::min<size_t>(3, word.size() / 3)) + 1;
    for (auto& c : candidates) {
        if (c.size() > 64) continue;
        size_t d = editDistance(word, c);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// `j` must already be known to be an object, as it.key() throws for a list; the callers check this
// first. Stops at the first unknown key and reports the key rather than its value.
void checkKeys(const Json& j, std::initializer_list<const char*> allowed, const Pointer& at, const std::string& object,
               const char* what) {
    std::vector<std::string> names(allowed.begin(), allowed.end());
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(names.begin(), names.end(), it.key()) == names.end())
            failKey(sub(at, it.key()), object,
                 "unknown key \"" + it.key() + "\"" + suggest(it.key(), names) + " (" + what + " takes " + joined(names) + ")");
}

// "list item 2: list item 0: a number" -> pointer extended by 2, 0 and "list item 2, list item 0: ".
std::string splitListItems(std::string& msg, Pointer& at) {
    // Changes both arguments: each leading prefix moves from the message into the pointer, so that
    // locate() can go down to the list item at fault.
    static const std::string kPrefix = "list item ";
    std::string where;
    while (msg.compare(0, kPrefix.size(), kPrefix) == 0) {
        size_t colon = msg.find(": ");
        if (colon == std::string::npos) break;
        std::string index = msg.substr(kPrefix.size(), colon - kPrefix.size());
        // Only digits make a token that locate() accepts as a list index; with anything else the
        // rest stays in the message as it is.
        if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos) break;
        at.push_back(index);
        where += (where.empty() ? "" : ", ") + kPrefix + index;
        msg = msg.substr(colon + 2);
    }
    return where.empty() ? where : where + ": ";
}

// ---------------------------------------------------------------------------------------------
// Templates as assets.

std::vector<std::string>& templatesLoading() {
    static std::vector<std::string> stack;  // guards against a template that places itself
    return stack;
}

// `what` only words the message. The error_code overloads keep the two checks from throwing, so a
// path that cannot be examined is reported as absent.
bool readFile(const std::filesystem::path& p, const char* what, std::string& text, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) {
        error = p.string() + ": no such " + what + " file";
        return false;
    }
    if (std::filesystem::is_directory(p, ec)) {
        error = p.string() + ": is a folder, not a " + what + " file";
        return false;
    }
    return Assets::readText(p, text, error);
}

// Loader for the template kind. The result is a Template behind a shared_ptr<void>, which
// buildObject() casts back, so the two have to agree on the type.
std::shared_ptr<void> loadTemplateAsset(const std::string& name, std::string& error) {
    auto& loading = templatesLoading();
    // A name still on the stack is being built further up the call chain. If a places b and b
    // places a, the stack holds a and b when a comes round again, and the message shows "a -> b ->
    // a". Without the check the nested builds would never end.
    if (std::find(loading.begin(), loading.end(), name) != loading.end()) {
        std::string chain;
        for (auto& n : loading) chain += n + " -> ";
        error = "template \"" + name + "\" places itself (" + chain + name + ")";
        return nullptr;
    }
    std::filesystem::path p = Assets::resolve("templates", name, ".json", error);
    if (p.empty()) return nullptr;
    std::string text;
    if (!readFile(p, "template", text, error)) return nullptr;
    // Pushed just before the guard is made, so that its destructor removes this very entry on
    // every way out, exceptions included. A name left behind would make a later load of that
    // template look like a cycle.
    loading.push_back(name);
    struct Pop {
        ~Pop() { templatesLoading().pop_back(); }
    } pop;
    auto root = SceneFiles::buildTemplate(text, p.string(), error);
    if (!root) return nullptr;
    auto t = std::make_shared<Template>();
    t->name_ = name;
    t->root_ = std::move(root);
    return t;
}

// Lets buildScene() and buildTemplate() work without a previous install(). A loader already
// registered for the kind is kept.
void ensureTemplateKind() {
    if (!Assets::hasKind(Template::kAssetKind)) Assets::registerKind(Template::kAssetKind, loadTemplateAsset);
}

// ---------------------------------------------------------------------------------------------
// Building: every object and component of the file first, then every field, so references may
// point forward. The tree stays detached (nothing wakes) until the whole file was read.

class Builder final : public FieldReader {
public:
    // Owns the finished top objects. resolveObject() searches them, so the caller has to add each
    // one before readAll(); if the build throws, they are destroyed along with the Builder.
    std::vector<std::unique_ptr<GameObject>> roots;

    // `siblings` are the objects already in the list this one will join; they decide its path
    // segment when names repeat. `depth` is 0 for a top object.
    std::unique_ptr<GameObject> buildObject(const Json& j, const Pointer& at, const std::string& parentPath,
                                            const std::vector<std::unique_ptr<GameObject>>& siblings, int depth);
    // To be called once, after the last top object was built and added to `roots`.
    void readAll();

    GameObject* resolveObject(const std::string& path) override;
    std::shared_ptr<void> resolveAsset(const std::string& kind, const std::string& name) override;

private:
    // Field values waiting for readAll(). `entry` points into the parsed document and `comp` into
    // the tree, so the document has to stay alive and unchanged until then. Moving an object's
    // unique_ptr into its parent does not move the object, so `comp` remains valid.
    struct PendingFields {
        Component* comp;
        const ComponentType* type;
        const Json* entry;
        Pointer at;
        std::string object;
        bool hasMeta;  // "type"/"enabled" sit next to the fields
    };
    // An override waiting for readAll(), with the same need for a living document. `placed` is the
    // clone in this tree, not the template's own root.
    struct PendingOverride {
        GameObject* placed;
        std::string templateName;
        const Json* entry;
        Pointer at;
        std::string object;
    };
    void applyObjectKeys(GameObject& obj, const Json& j, const Pointer& at, const std::string& object);
    void addComponents(GameObject& obj, const Json& list, const Pointer& at, const std::string& object);
    void readFields(const PendingFields& p);
    void applyOverride(const PendingOverride& o);

    // In build order: an object's components come before those of its children.
    std::vector<PendingFields> fields_;
    // A child's overrides come before its parent's, since children are built before the parent
    // queues its own.
    std::vector<PendingOverride> overrides_;
};

// The key must exist, as at() throws otherwise; callers test with contains() first. The reference
// points into the document and is good for as long as that is.
const std::string& stringAt(const Json& j, const char* key, const Pointer& at, const std::string& object) {
    const Json& v = j.at(key);
    if (!v.is_string()) fail(sub(at, key), object, std::string("\"") + key + "\": expected a string");
    return v.get_ref<const std::string&>();
}

// Checks the entry, creates its object or clones it from a template, applies the object's own
// keys, then recurses into the children. Field values and overrides are only queued, since they
// may name objects that do not exist yet. The result is detached and the caller adopts it.
std::unique_ptr<GameObject> Builder::buildObject(const Json& j, const Pointer& at, const std::string& parentPath,
                                                 const std::vector<std::unique_ptr<GameObject>>& siblings, int depth) {
    // Until the name is known, errors name the parent and the entry's place in its list.
    std::string entry = at.empty() ? std::string() : (parentPath.empty() ? "top object " : "child ") + at.back() + ": ";
    if (!j.is_object()) fail(at, parentPath, entry + "expected an object {\"name\": ...}");
    // Levels 0 to 63 are accepted. A placed template was counted from 0 in its own build, so only
    // the nesting written in this file counts here.
    if (depth >= kMaxDepth)
        fail(at, parentPath, entry + "objects are nested deeper than " + std::to_string(kMaxDepth) + " levels");
    bool placement = j.contains("template");
    std::string name;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string()) fail(sub(at, "name"), parentPath, entry + "\"name\": expected a string");
        name = it->get<std::string>();
        // "/" separates the segments of an object path, so a name containing one could not be
        // found by path.
        if (name.empty() || name.find('/') != std::string::npos)
            fail(sub(at, "name"), parentPath, entry + "\"name\": expected a non-empty name without \"/\"");
    } else if (!placement) {
        fail(at, parentPath, entry + "missing \"name\"");
    }
    // A provisional path for errors raised before the object exists. A placement without a name of
    // its own is shown under the template's name; the real path follows below, from the name the
    // object ends up with.
    std::string here;
    if (!name.empty())
        here = (parentPath.empty() ? "" : parentPath + "/") + objectpath::segmentOfNext(siblings, name);
    else if (placement && j.at("template").is_string())
        here = (parentPath.empty() ? "" : parentPath + "/") + j.at("template").get<std::string>();
    // "overrides" is accepted only here, so code that meets it further down can count on a
    // template having been loaded.
    if (placement)
        checkKeys(j, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides", "components", "children"},
                  at, here, "a template placement");
    else
        checkKeys(j, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"}, at, here,
                  "an object");

    std::unique_ptr<GameObject> obj;
    std::shared_ptr<Template> tmpl;
    if (placement) {
        const std::string& tname = stringAt(j, "template", at, here);
        std::string err;
        // May run a complete nested build for a template that is not loaded yet; its error text is
        // wrapped into the failure below, at the place where the template is named.
        tmpl = std::static_pointer_cast<Template>(Assets::load(Template::kAssetKind, tname, &err));
        if (!tmpl || !tmpl->root_)
            fail(sub(at, "template"), here, "template \"" + tname + "\" cannot be placed: " + err);
        // Later steps change this clone, while the tree held by the template asset stays as a
        // model for other placements.
        obj = cloneDetached(tmpl->root());
        // Has to happen before the path segment is computed, which uses the final name.
        if (!name.empty()) obj->name = name;
    } else {
        obj = GameObject::createDetached(name);
    }
    // Computed while the object is not yet among its siblings, as the segment is that of the next
    // one to join.
    std::string seg = objectpath::segmentOfNext(siblings, obj->name);
    std::string path = parentPath.empty() ? seg : parentPath + "/" + seg;

    // On a placement the keys written here replace the template's values, and keys left out keep
    // them.
    applyObjectKeys(*obj, j, at, path);
    if (auto it = j.find("components"); it != j.end()) addComponents(*obj, *it, sub(at, "components"), path);
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) fail(sub(at, "children"), path, "\"children\": expected a list of objects");
        for (size_t i = 0; i < it->size(); ++i) {
            // For a placement, childObjects() already holds the template's children, so the
            // segments of added children take those into account. Each child is adopted before the
            // next is built, for the same reason.
            auto child = buildObject((*it)[i], sub(sub(at, "children"), i), path, obj->childObjects(), depth + 1);
            obj->adoptChild(std::move(child));
        }
    }
    // tmpl cannot be null here: the key check refused "overrides" for anything but a placement,
    // and a placement without a template has already failed.
    if (auto it = j.find("overrides"); it != j.end()) {
        if (!it->is_array()) fail(sub(at, "overrides"), path, "\"overrides\": expected a list of overrides");
        for (size_t i = 0; i < it->size(); ++i)
            overrides_.push_back({obj.get(), tmpl->name(), &(*it)[i], sub(sub(at, "overrides"), i), path});
    }
    return obj;
}

// Shared by plain objects, placements and overrides. A key that is absent leaves the object's
// value as it is, which is what lets an override change a single property.
void Builder::applyObjectKeys(GameObject& obj, const Json& j, const Pointer& at, const std::string& object) {
    FieldReader& reader = *this;
    // Picks the codec from the type of `out` (bool, Vec3 or Quat). A FieldError's text completes
    // the phrase "expected ...", and its position is that of the key's value.
    auto value = [&](const char* key, auto& out) {
        try {
            FieldCodec<std::decay_t<decltype(out)>>::read(j.at(key), out, reader);
        } catch (const FieldError& e) {
            fail(sub(at, key), object, std::string("\"") + key + "\": expected " + e.what());
        }
    };
    if (j.contains("tag")) obj.tag = stringAt(j, "tag", at, object);
    if (j.contains("layer")) {
        const std::string& l = stringAt(j, "layer", at, object);
        int layer = Layers::byName(l);
        // A negative result means no layer has that name. The message lists the named ones among
        // the 32 slots.
        if (layer < 0) {
            std::vector<std::string> known;
            for (int i = 0; i < 32; ++i)
                if (!Layers::name(i).empty()) known.push_back("\"" + Layers::name(i) + "\"");
            fail(sub(at, "layer"), object, "\"layer\": unknown physics layer \"" + l + "\" (known: " + joined(known) + ")");
        }
        obj.layer = layer;
    }
    if (j.contains("active")) {
        bool on = true;
        value("active", on);
        obj.setActive(on);
    }
    if (j.contains("position")) {
        Vec3 p;
        value("position", p);
        obj.transform().setLocalPosition(p);
    }
    if (j.contains("rotation")) {
        Quat q;
        value("rotation", q);
        obj.transform().setLocalRotation(q);
    }
    if (j.contains("scale")) {
        const Json& s = j.at("scale");
        Vec3 v{1, 1, 1};
        try {
            // One number scales all axes, so 2 gives (2, 2, 2). It is wrapped in a list to go
            // through the same reader as the list form. With two numbers z stays 1, so [2, 3]
            // gives (2, 3, 1).
            if (s.is_number()) {
                auto f = detail::readFloats(Json::array({s}), 1, 1, "a number");
                v = {f[0], f[0], f[0]};
            } else {
                auto f = detail::readFloats(s, 2, 3, "[x, y], [x, y, z] or one number");
                v = {f[0], f[1], f.size() > 2 ? f[2] : 1.f};
            }
        } catch (const FieldError& e) {
            fail(sub(at, "scale"), object, std::string("\"scale\": expected ") + e.what());
        }
        obj.transform().setLocalScale(v);
    }
}

// Creates the components in file order and switches off those marked so, but leaves their fields
// for readAll(), since a field may refer to an object further down the file.
void Builder::addComponents(GameObject& obj, const Json& list, const Pointer& at, const std::string& object) {
    if (!list.is_array()) fail(at, object, "\"components\": expected a list of components");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        Pointer here = sub(at, i);
        if (!e.is_object()) fail(here, object, "expected a component {\"type\": ...}");
        if (!e.contains("type")) fail(here, object, "a component needs a \"type\"");
        const std::string& typeName = stringAt(e, "type", here, object);
        const ComponentType* type = ComponentRegistry::byName(typeName);
        if (!type) {
            std::vector<std::string> names;
            // Types without a create function are left out, as suggesting one would only lead to
            // the next error below.
            for (auto* t : ComponentRegistry::all())
                if (t->create) names.push_back(t->name);
            fail(sub(here, "type"), object, "unknown component type \"" + typeName + "\"" + suggest(typeName, names));
        }
        if (type->type == std::type_index(typeid(Transform)))
            fail(sub(here, "type"), object, "the transform is set by the object's \"position\", \"rotation\" and \"scale\"");
        if (!type->create) fail(sub(here, "type"), object, "component type \"" + typeName + "\" cannot be created from a file");
        bool enabled = true;
        if (auto it = e.find("enabled"); it != e.end()) {
            if (!it->is_boolean()) fail(sub(here, "enabled"), object, "\"enabled\": expected true or false", typeName);
            enabled = it->get<bool>();
        }
        // The object owns the component; the pointer is kept only for the queue.
        Component* c = obj.addComponent(type->create());
        if (!enabled) c->setEnabled(false);
        fields_.push_back({c, type, &e, here, object, true});
    }
}

// Reads each entry into the field of the same name; fields the file does not mention keep the
// value the component already has.
void Builder::readFields(const PendingFields& p) {
    for (auto it = p.entry->begin(); it != p.entry->end(); ++it) {
        const std::string& key = it.key();
        // In a component entry these two keys were handled by addComponents(). An override's
        // "fields" object has no such keys of its own, so there they are looked up as ordinary
        // field names.
        if (p.hasMeta && (key == "type" || key == "enabled")) continue;
        const FieldDesc* f = p.type->field(key);
        if (!f) {
            std::vector<std::string> names;
            for (auto& d : p.type->fields()) names.push_back(d.name);
            failKey(sub(p.at, key), p.object,
                 "unknown field \"" + key + "\"" + suggest(key, names) + " (" + p.type->name +
                     (names.empty() ? std::string(" has no fields") : " has: " + joined(names)) + ")",
                 p.type->name);
        }
        std::string message;
        try {
            // The codec gets this Builder as its reader, through which object paths and asset
            // names are resolved.
            f->read(*p.comp, it.value(), *this);
            continue;
        } catch (const FieldError& e) {
            message = e.what();
        } catch (const Json::exception& e) {
            // A Json exception here means the value was of the wrong JSON type; it is turned into
            // the same wording as a FieldError.
            message = std::string("a value of another kind (") + e.what() + ")";
        }
        Pointer at = sub(p.at, key);
        // For the message "list item 2: a number" the pointer gains "2" and the text becomes "list
        // item 2: expected a number", so the position is the item's rather than the whole list's.
        std::string items = splitListItems(message, at);
        fail(at, p.object, items + "expected " + message, p.type->name, key);
    }
}

// Finds the target object inside the placed clone, applies its object keys, then those of one
// component if one is named. The path found is added to the label, so that errors name the object
// really meant.
void Builder::applyOverride(const PendingOverride& o) {
    const Json& j = *o.entry;
    if (!j.is_object()) fail(o.at, o.object, "expected an override {\"path\": ..., \"component\": ..., \"fields\": {...}}");
    checkKeys(j, {"path", "component", "enabled", "fields", "active", "tag", "layer", "position", "rotation", "scale"}, o.at,
              o.object, "an override");
    GameObject* target = o.placed;
    std::string label = o.object;
    if (j.contains("path")) {
        const std::string& path = stringAt(j, "path", o.at, o.object);
        // An empty path, like none at all, means the placed object itself.
        if (!path.empty()) {
            target = objectpath::descend(o.placed, objectpath::split(path), 0);
            if (!target)
                fail(sub(o.at, "path"), o.object,
                     "\"path\": expected a path inside template \"" + o.templateName + "\" (\"" + path + "\" was not found)");
            label += "/" + path;
        }
    }
    applyObjectKeys(*target, j, o.at, label);
    bool wantsComponent = j.contains("fields") || j.contains("enabled");
    // Without a component the override is complete here, having changed only object keys.
    if (!j.contains("component")) {
        if (wantsComponent) fail(o.at, label, "an override with \"fields\" or \"enabled\" needs a \"component\"");
        return;
    }
    const std::string& wanted = stringAt(j, "component", o.at, label);
    std::string typeName;
    size_t index = 0;
    if (!detail::splitIndexed(wanted, typeName, index))
        fail(sub(o.at, "component"), label, "\"component\": expected \"Type\" or \"Type[i]\"");
    Component* comp = nullptr;
    std::vector<std::string> present;
    for (auto& c : target->components()) {
        const ComponentType* t = ComponentRegistry::of(*c);
        // The transform is passed over, and so is not listed in the message either: its values are
        // set through the object keys.
        if (!t || c.get() == &target->transform()) continue;
        present.push_back(t->name);
        // Counts down over components of the wanted type. For "Light[1]" the first Light takes
        // index from 1 to 0 and the second one matches. The test of `comp` comes first, so the
        // counter, which wraps round at the match, is not used again.
        if (!comp && t->name == typeName && index-- == 0) comp = c.get();
    }
    if (!comp)
        fail(sub(o.at, "component"), label,
             "\"component\": expected a component of the object (\"" + wanted + "\" is not there; it has: " +
                 (present.empty() ? std::string("none") : joined(present)) + ")");
    const ComponentType* type = ComponentRegistry::of(*comp);
    // Only an explicit "enabled" changes the state; otherwise the template's setting stays.
    if (auto it = j.find("enabled"); it != j.end()) {
        if (!it->is_boolean()) fail(sub(o.at, "enabled"), label, "\"enabled\": expected true or false", type->name);
        comp->setEnabled(it->get<bool>());
    }
    if (auto it = j.find("fields"); it != j.end()) {
        if (!it->is_object()) fail(sub(o.at, "fields"), label, "\"fields\": expected an object of field values", type->name);
        readFields({comp, type, &*it, sub(o.at, "fields"), label, false});
    }
}

// Plain fields come before overrides, so an override that targets a component added next to the
// placement wins over that component's own fields. Where two overrides set the same value, the
// later one stands.
void Builder::readAll() {
    // Indexed loops: reading may not add entries, but keep it safe if it ever does.
    for (size_t i = 0; i < fields_.size(); ++i) readFields(fields_[i]);
    for (size_t i = 0; i < overrides_.size(); ++i) applyOverride(overrides_[i]);
}

// Follows a full path from the top objects of this build, which include the clones of placed
// templates. For "Room/Door" it looks for Room in `roots`, then for Door among its children; the
// error names the first segment that was not found. Reports through FieldError, so that
// readFields() can add the component, field and position.
GameObject* Builder::resolveObject(const std::string& path) {
    if (path.empty()) throw FieldError("an object path (the path is empty)");
    auto segs = objectpath::split(path);
    GameObject* cur = objectpath::findSegment(roots, segs[0]);
    if (!cur) throw FieldError("an object path that exists (no top object \"" + std::string(segs[0]) + "\" in this file)");
    std::string prefix(segs[0]);
    for (size_t i = 1; i < segs.size(); ++i) {
        GameObject* next = objectpath::findSegment(cur->childObjects(), segs[i]);
        if (!next)
            throw FieldError("an object path that exists (\"" + prefix + "\" has no child \"" + std::string(segs[i]) + "\")");
        prefix += "/" + std::string(segs[i]);
        cur = next;
    }
    return cur;
}

// Turns a failed load into a FieldError, so the message points at the field that names the asset.
std::shared_ptr<void> Builder::resolveAsset(const std::string& kind, const std::string& name) {
    std::string err;
    auto a = Assets::load(kind, name, &err);
    if (!a) throw FieldError("a " + kind + " that exists (" + err + ")");
    return a;
}

// Appends the names to `out` in file order, which becomes the build index. On failure `out` may
// already hold the names before the bad one, so callers should ignore it then.
bool readBuildList(const std::string& text, const std::string& label, std::vector<std::string>& out, std::string& error) {
    Json doc;
    if (!parseText(text, label, doc, error)) return false;
    try {
        if (!doc.is_object()) fail({}, "", "expected {\"scenes\": [\"First\", ...]}");
        checkKeys(doc, {"scenes"}, {}, "", "the build list");
        if (!doc.contains("scenes") || !doc["scenes"].is_array() || doc["scenes"].empty())
            fail({"scenes"}, "", "\"scenes\": expected a non-empty list of scene names");
        const Json& list = doc["scenes"];
        std::set<std::string> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string err;
            if (!list[i].is_string()) fail({"scenes", std::to_string(i)}, "", "expected a scene name");
            const std::string& n = list[i].get_ref<const std::string&>();
            if (!Assets::safeName(n, err)) fail({"scenes", std::to_string(i)}, "", err);
            // A name listed twice would have two build indices, while a lookup by name can give
            // only one.
            if (!seen.insert(n).second) fail({"scenes", std::to_string(i)}, "", "scene \"" + n + "\" is listed twice");
            out.push_back(n);
        }
    } catch (const LoadFailure& f) {
        error = format(text, label, f);
        return false;
    }
    return true;
}

// The loader install() gives to SceneManager. The file's path doubles as the label that error
// messages start with.
bool loadSceneFile(const std::string& name, Scene& into, std::string& error) {
    std::filesystem::path p = Assets::resolve("scenes", name, ".json", error);
    if (p.empty()) return false;
    std::string text;
    if (!readFile(p, "scene", text, error)) return false;
    return SceneFiles::buildScene(text, p.string(), into, error);
}

}  // namespace

// The list is handed over only after all of it was accepted, so a failure leaves the previous
// build list in place.
bool SceneFiles::loadBuildList(std::string& error) {
    std::filesystem::path p = Assets::contentRoot() / "build.json";
    std::string text;
    if (!readFile(p, "build list", text, error)) return false;
    std::vector<std::string> names;
    if (!readBuildList(text, p.string(), names, error)) return false;
    SceneManager::setBuildList(std::move(names));
    return true;
}

// Connects this code to Assets and SceneManager; until then, SceneManager has no loader from here
// to build a scene by name.
void SceneFiles::install() {
    Assets::registerKind(Template::kAssetKind, loadTemplateAsset);
    SceneManager::setLoader(loadSceneFile);
}

// Either adds every object of the file to `into` and returns true, or adds none and sets `error`,
// when reading fails.
bool SceneFiles::buildScene(const std::string& jsonText, const std::string& fileLabel, Scene& into, std::string& error) {
    ensureTemplateKind();
    Json doc;
    if (!parseText(jsonText, fileLabel, doc, error)) return false;
    try {
        // Declared after `doc`, whose values its queues point into.
        Builder b;
        if (!doc.is_object()) fail({}, "", "expected a scene {\"objects\": [...]}");
        checkKeys(doc, {"objects"}, {}, "", "a scene");
        // "objects" may be left out; the scene is then empty, which is not an error.
        if (auto it = doc.find("objects"); it != doc.end()) {
            if (!it->is_array()) fail({"objects"}, "", "\"objects\": expected a list of objects");
            for (size_t i = 0; i < it->size(); ++i) {
                auto obj = b.buildObject((*it)[i], {"objects", std::to_string(i)}, "", b.roots, 0);
                // Added at once, so that the next object is numbered against those before it.
                b.roots.push_back(std::move(obj));
            }
        }
        b.readAll();
        // Comes after readAll(), so a bad field anywhere in the file is found before `into`
        // receives anything.
        for (auto& r : b.roots) into.adopt(std::move(r));
        return true;
    } catch (const LoadFailure& f) {
        error = format(jsonText, fileLabel, f);
    } catch (const std::exception& e) {
        // Other exceptions know no place in the text, so only the file is named.
        error = fileLabel + ": " + e.what();
    }
    return false;
}

// The document is itself the root object, so there is exactly one, and it may in turn place
// another template. Returns null with `error` set on failure.
std::unique_ptr<GameObject> SceneFiles::buildTemplate(const std::string& jsonText, const std::string& fileLabel,
                                                      std::string& error) {
    ensureTemplateKind();
    Json doc;
    if (!parseText(jsonText, fileLabel, doc, error)) return nullptr;
    try {
        Builder b;
        auto root = b.buildObject(doc, {}, "", b.roots, 0);
        // The root has to be in `roots` before readAll(), as object paths in the file start with
        // its name.
        b.roots.push_back(std::move(root));
        b.readAll();
        // The caller becomes the owner of the tree, which was not added to any scene.
        return std::move(b.roots.front());
    } catch (const LoadFailure& f) {
        error = format(jsonText, fileLabel, f);
    } catch (const std::exception& e) {
        error = fileLabel + ": " + e.what();
    }
    return nullptr;
}

}  // namespace eng
