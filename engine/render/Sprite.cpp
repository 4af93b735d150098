/*
 * Turns a sprite name into a Sprite that knows its file, pixel size, scale, pivot and border, but
 * holds no pixels. Loading prefers the SVG over the PNG, measures it from its root tag or header
 * bytes, and asks the SVG library only when the tag gives no usable size. The JSON sidecar is
 * applied last, over the defaults. The loader is registered with Assets during static
 * initialisation. Failures come back as null or false with a message in the caller's error string.
 * Sprites draw their identity numbers from one shared counter.
 */
#include "engine/render/Sprite.h"

#include <SDL.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/SvgSized.h"
#include "engine/scene/Assets.h"

namespace eng {

namespace {
// Atomic, so sprites made on different threads can't receive the same number. Counting starts at
// 1.
std::atomic<uint64_t> g_nextUid{1};

// Length of a number with an optional unit in px (SVG user units at 96 dots per inch).
// Relative units (%, em) give false.
bool parseLength(const std::string& s, float& out) {
    const char* p = s.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    char* end = nullptr;
    // strtod stops at the first character that isn't part of the number, and the rest is taken as
    // the unit: "10mm" gives 10 and "mm", so 10 * 96 / 25.4, about 37.8 pixels.
    double v = std::strtod(p, &end);
    if (end == p) return false;
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    double k = 0;
    if (unit.empty() || unit == "px") k = 1;
    else if (unit == "pt") k = 96.0 / 72.0;
    else if (unit == "pc") k = 16;
    else if (unit == "mm") k = 96.0 / 25.4;
    else if (unit == "cm") k = 96.0 / 2.54;
    else if (unit == "in") k = 96;
    else return false;
    out = float(v * k);
    // Zero and negative lengths count as not given, although `out` has been written by then; use
    // it only after a true result.
    return out > 0;
}

// Value of attribute `name` inside the element text `tag`.
bool attribute(const std::string& tag, const std::string& name, std::string& out) {
    size_t at, b, e;
    if (!Sprite::svgAttribute(tag, name, 0, at, b, e)) return false;
    out = tag.substr(b, e - b);
    return true;
}

// False for anything that is not a readable file (a folder in its place would throw on reading).
bool readFile(const std::filesystem::path& p, std::string& out) {
    std::error_code ec;
    // The error_code overload makes a failed lookup return false here instead of throwing.
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return false;
    }
    // Reaching the end of the file sets eof and not bad, so this is false only after a real read
    // error.
    return !in.bad();
}

bool pngPixelSize(const std::string& bytes, int& w, int& h) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG starts with 8 signature bytes, a 4-byte chunk length and the type "IHDR", followed by
    // width at offset 16 and height at 20. The checks below therefore need 24 bytes.
    if (bytes.size() < 24 || bytes.compare(0, 8, reinterpret_cast<const char*>(sig), 8) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // PNG integers are big-endian: 00 00 01 2C is 300. The uint8_t cast comes first because a
    // plain char of 0x80 or more may be negative and would spread its sign into the upper bytes.
    auto be32 = [&](size_t o) {
        return (uint32_t(uint8_t(bytes[o])) << 24) | (uint32_t(uint8_t(bytes[o + 1])) << 16) |
               (uint32_t(uint8_t(bytes[o + 2])) << 8) | uint32_t(uint8_t(bytes[o + 3]));
    };
    uint32_t uw = be32(16), uh = be32(20);
    if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384) return false;
    w = int(uw);
    h = int(uh);
    return true;
}

// Applies content/sprites/NAME.json to `s`. False with an error naming the file and the field.
bool applySidecar(const std::filesystem::path& file, Sprite& s, std::string& error) {
    std::string text;
    if (!readFile(file, text)) return true;  // the sidecar is optional
    // With exceptions switched off, a syntax error yields a discarded value, which the next check
    // reports.
    Json j = Json::parse(text, nullptr, false);
    std::string where = file.string();
    if (j.is_discarded() || !j.is_object()) {
        error = where + ": not a JSON object (expected {\"pixelsPerUnit\": ..., \"pivot\": [x, y], \"border\": [l, b, r, t]})";
        return false;
    }
    // Every field is checked before anything is built, so a bad sidecar leaves `s` unchanged and
    // the conversions further down can rely on types and array lengths.
    for (auto& [key, v] : j.items()) {
        if (key == "pixelsPerUnit") {
            if (!v.is_number() || v.get<double>() <= 0) {
                error = where + ": field \"pixelsPerUnit\": expected a number greater than 0";
                return false;
            }
        } else if (key == "pivot") {
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
                error = where + ": field \"pivot\": expected [x, y] (0..1 from the lower-left corner)";
                return false;
            }
        } else if (key == "border") {
            bool ok = v.is_array() && v.size() == 4;
            for (size_t i = 0; ok && i < 4; ++i) ok = v[i].is_number() && v[i].get<double>() >= 0;
            if (!ok) {
                error = where + ": field \"border\": expected [left, bottom, right, top] in pixels, each 0 or more";
                return false;
            }
        } else {
            error = where + ": unknown field \"" + key + "\" (known: pixelsPerUnit, pivot, border)";
            return false;
        }
    }
    float ppu = j.contains("pixelsPerUnit") ? j["pixelsPerUnit"].get<float>() : s.pixelsPerUnit();
    Vec2 pivot = s.pivot();
    if (j.contains("pivot")) pivot = {j["pivot"][0].get<float>(), j["pivot"][1].get<float>()};
    // Sprite has no setter for pixels per unit, so a new one is built from the old values plus the
    // overrides and then assigned over `s`. That assignment also gives `s` a new uid.
    auto made = Sprite::make(s.name(), s.file(), s.pixelWidth(), s.pixelHeight(), ppu, pivot);
    if (j.contains("border")) {
        auto& b = j["border"];
        made->setBorder(b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>());
    }
    s = *made;
    return true;
}

// The variable exists only so that its initialiser runs the registration. The returned
// shared_ptr<Sprite> converts to shared_ptr<void> and still destroys a Sprite.
const bool g_registered = [] {
    Assets::registerKind(Sprite::kAssetKind, [](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        return Sprite::load(name, error);
    });
    return true;
}();

}  // namespace

Sprite::Uid::Uid() : value(g_nextUid++) {}
// A copy takes a fresh number instead of the source's, because either sprite may be changed
// afterwards and they must not share cached pictures.
Sprite::Uid::Uid(const Uid&) : value(g_nextUid++) {}
Sprite::Uid& Sprite::Uid::operator=(const Uid&) {
    value = g_nextUid++;  // the contents change: cached pictures of the old ones must not be reused
    return *this;
}

std::shared_ptr<Sprite> Sprite::makeSolid(const std::string& name, int pw, int ph, float ppu, Color c) {
    auto s = std::make_shared<Sprite>();
    s->name_ = name;
    s->pw_ = std::max(1, pw);
    s->ph_ = std::max(1, ph);
    // Sizes are at least 1 and the scale is always positive, so size() never divides by zero.
    s->ppu_ = ppu > 0 ? ppu : 100.f;
    s->solid_ = true;
    s->solidColor_ = c;
    return s;
}

std::shared_ptr<Sprite> Sprite::make(const std::string& name, const std::string& file, int pw, int ph, float ppu, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    s->name_ = name;
    s->file_ = file;
    s->pw_ = std::max(1, pw);
    s->ph_ = std::max(1, ph);
    s->ppu_ = ppu > 0 ? ppu : 100.f;
    s->pivot_ = pivot;
    return s;
}

bool Sprite::svgAttribute(const std::string& tag, const std::string& name, size_t from, size_t& at, size_t& valueBegin,
                          size_t& valueEnd) {
    size_t pos = from;
    while ((pos = tag.find(name, pos)) != std::string::npos) {
        // The name must follow whitespace, so a search for "width" passes over "stroke-width",
        // where a '-' stands before it. The '=' test below likewise rejects longer names that
        // merely begin with it.
        bool startOk = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        size_t q = pos + name.size();
        while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
        if (startOk && q < tag.size() && tag[q] == '=') {
            ++q;
            while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                // Looks for the same kind of quote that opened the value, so the other kind may
                // appear inside it.
                size_t e = tag.find(tag[q], q + 1);
                if (e == std::string::npos) return false;
                at = pos;
                valueBegin = q + 1;
                valueEnd = e;
                return true;
            }
        }
        pos += name.size();
    }
    return false;
}

bool Sprite::svgRootTag(const std::string& text, size_t& begin, size_t& end) {
    size_t pos = 0;
    for (;;) {
        pos = text.find("<svg", pos);
        if (pos == std::string::npos) return false;
        // "<svg" may be the beginning of a longer element name; only whitespace, '>' or '/' after
        // it ends the name.
        char next = pos + 4 < text.size() ? text[pos + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/') break;
        pos += 4;
    }
    end = text.find('>', pos);
    if (end == std::string::npos) return false;
    if (end > pos && text[end - 1] == '/') --end;
    begin = pos;
    return true;
}

bool Sprite::svgPixelSize(const std::string& text, int& w, int& h) {
    size_t pos = 0, end = 0;
    if (!svgRootTag(text, pos, end)) return false;
    std::string tag = text.substr(pos, end - pos);
    float fw = 0, fh = 0;
    std::string sw, sh, vb;
    // A width such as "100%" is present but fails to parse, so it is treated like a missing one.
    bool hasW = attribute(tag, "width", sw) && parseLength(sw, fw);
    bool hasH = attribute(tag, "height", sh) && parseLength(sh, fh);
    if (!hasW || !hasH) {
        if (!attribute(tag, "viewBox", vb)) return false;
        // viewBox numbers may be separated by commas or spaces. After this, "0,0,64,32" scans as
        // four numbers and gives 64 x 32.
        for (char& c : vb)
            if (c == ',') c = ' ';
        float x, y, vw, vh;
        if (std::sscanf(vb.c_str(), "%f %f %f %f", &x, &y, &vw, &vh) != 4 || vw <= 0 || vh <= 0) return false;
        if (hasW || hasH) return false;  // one side given: leave the proportions to the SVG library
        fw = vw;
        fh = vh;
    }
    // Rounds to the nearest pixel, so 37.8 becomes 38, and anything below half a pixel still
    // counts as 1.
    w = std::max(1, int(std::lround(fw)));
    h = std::max(1, int(std::lround(fh)));
    return true;
}

std::shared_ptr<Sprite> Sprite::load(const std::string& name, std::string& error) {
    std::filesystem::path svg = Assets::resolve("sprites", name, ".svg", error);
    if (svg.empty()) return nullptr;
    std::filesystem::path png = Assets::resolve("sprites", name, ".png", error);
    std::filesystem::path json = Assets::resolve("sprites", name, ".json", error);
    std::string bytes;
    int w = 0, h = 0;
    std::filesystem::path file;
    // An SVG that can't be read falls through to the PNG, but one that is read and turns out
    // unusable ends the load with an error.
    if (readFile(svg, bytes)) {
        file = svg;
        if (!svgPixelSize(bytes, w, h)) {
            // Sizes in relative units or only one side: the SVG library decides.
            SDL_Surface* s = svg::loadSvgAsIs(bytes);
            if (!s) {
                error = "sprite \"" + name + "\": " + svg.string() + " is not an SVG picture with a size";
                return nullptr;
            }
            // Only the dimensions are kept from this rendering; the surface is freed straight
            // away.
            w = s->w;
            h = s->h;
            SDL_FreeSurface(s);
        }
    } else if (readFile(png, bytes)) {
        file = png;
        if (!pngPixelSize(bytes, w, h)) {
            error = "sprite \"" + name + "\": " + png.string() + " is not a PNG picture";
            return nullptr;
        }
    } else {
        // A file that is there but cannot be read (permissions, a folder in its place) is not
        // "missing": say which one it is so the fix is obvious.
        for (const std::filesystem::path& p : {svg, png}) {
            std::error_code ec;
            if (std::filesystem::exists(p, ec)) {
                error = "sprite \"" + name + "\": " + p.string() + " exists but cannot be read" +
                        (std::filesystem::is_directory(p, ec) ? " (it is a folder)" : " (check its permissions)");
                return nullptr;
            }
        }
        error = "sprite \"" + name + "\" not found: no " + svg.string() + " or " + png.string();
        return nullptr;
    }
    // These defaults matter to applySidecar, which reads them back for the fields the JSON leaves
    // out.
    auto sprite = make(name, file.string(), w, h, 100.f, {0.5f, 0.5f});
    // A faulty sidecar fails the whole load instead of falling back to the defaults.
    if (!applySidecar(json, *sprite, error)) return nullptr;
    return sprite;
}

}  // namespace eng
