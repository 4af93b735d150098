#include "engine/render/SvgSized.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SvgRegion.h"

namespace eng::svg {

namespace {
constexpr int kPartMargin = 2;  // pixels drawn past each side of a band or part

// The SVG library reads whatever it is given: a body that is not XML (the <svg> tag intact) draws
// nothing, without a word. A document is read only once it is well-formed XML: elements that open
// and close in order, attributes quoted, "&" only in references, one root. False with the line
// and what is wrong.
bool wellFormed(const std::string& t, std::string& why) {
    size_t i = 0, n = t.size();
    std::vector<std::string> open;
    bool rootSeen = false;
    auto line = [&](size_t at) { return std::to_string(1 + std::count(t.begin(), t.begin() + long(std::min(at, n)), '\n')); };
    auto fail = [&](size_t at, const std::string& what) {
        why = "not XML (line " + line(at) + ": " + what + ")";
        return false;
    };
    auto nameChar = [](unsigned char c) { return std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80; };
    if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // a byte-order mark
    while (i < n) {
        if (t[i] != '<') {
            if (t[i] == '&') {
                size_t e = t.find(';', i);
                if (e == std::string::npos || e == i + 1 || e - i > 12) return fail(i, "a bare \"&\"");
            } else if (open.empty() && !std::isspace(static_cast<unsigned char>(t[i]))) {
                return fail(i, "text outside the root element");
            }
            ++i;
            continue;
        }
        if (t.compare(i, 4, "<!--") == 0) {
            size_t e = t.find("-->", i + 4);
            if (e == std::string::npos) return fail(i, "a comment that never ends");
            i = e + 3;
        } else if (t.compare(i, 9, "<![CDATA[") == 0) {
            if (open.empty()) return fail(i, "character data outside the root element");
            size_t e = t.find("]]>", i);
            if (e == std::string::npos) return fail(i, "character data that never ends");
            i = e + 3;
        } else if (t.compare(i, 2, "<?") == 0 || t.compare(i, 2, "<!") == 0) {
            size_t e = t.find('>', i);
            if (e == std::string::npos) return fail(i, "a declaration that never ends");
            i = e + 1;
        } else if (t.compare(i, 2, "</") == 0) {
            size_t b = i + 2, e = b;
            while (e < n && nameChar(static_cast<unsigned char>(t[e]))) ++e;
            std::string name = t.substr(b, e - b);
            while (e < n && std::isspace(static_cast<unsigned char>(t[e]))) ++e;
            if (e >= n || t[e] != '>') return fail(i, "a broken end tag");
            if (open.empty() || open.back() != name) return fail(i, "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">"));
            open.pop_back();
            i = e + 1;
        } else {
            size_t b = i + 1, e = b;
            while (e < n && nameChar(static_cast<unsigned char>(t[e]))) ++e;
            if (e == b) return fail(i, "a \"<\" that starts no tag");
            std::string name = t.substr(b, e - b);
            if (open.empty() && rootSeen) return fail(i, "a second root element");
            // Attributes: name="value" or name='value', separated by white space.
            for (;;) {
                size_t ws = e;
                while (e < n && std::isspace(static_cast<unsigned char>(t[e]))) ++e;
                if (e >= n) return fail(i, "<" + name + "> never ends");
                if (t[e] == '>' || (t[e] == '/' && e + 1 < n && t[e + 1] == '>')) break;
                size_t a = e;
                while (e < n && nameChar(static_cast<unsigned char>(t[e]))) ++e;
                if (e == a || e == ws) return fail(e, "a broken attribute in <" + name + ">");
                while (e < n && std::isspace(static_cast<unsigned char>(t[e]))) ++e;
                if (e >= n || t[e] != '=') return fail(e, "an attribute without a value in <" + name + ">");
                ++e;
                while (e < n && std::isspace(static_cast<unsigned char>(t[e]))) ++e;
                if (e >= n || (t[e] != '"' && t[e] != '\'')) return fail(e, "an unquoted attribute in <" + name + ">");
                size_t q = t.find(t[e], e + 1);
                if (q == std::string::npos) return fail(e, "an attribute value that never ends");
                if (t.find('<', e + 1) < q) return fail(e, "a \"<\" inside an attribute value");
                e = q + 1;
            }
            rootSeen = true;
            if (t[e] == '/') {
                i = e + 2;
            } else {
                open.push_back(name);
                i = e + 1;
            }
        }
    }
    if (!open.empty()) return fail(n, "<" + open.back() + "> is never closed");
    if (!rootSeen) return fail(n, "no element");
    return true;
}

// SDL_image gives no picture for a document whose picture has no size (no size, no view box,
// nothing drawn) but keeps the image it parsed for it: 16 bytes and whatever shapes it holds. A
// decode is watched: what it allocated fresh (SDL's malloc and calloc, on this thread) and still
// holds when it returns with no picture is that image, and is freed then.
struct Allocations {
    std::vector<void*> live;
    void forget(void* p) {
        auto at = std::find(live.begin(), live.end(), p);
        if (at != live.end()) live.erase(at);
    }
    bool holds(void* p) const { return std::find(live.begin(), live.end(), p) != live.end(); }
};
thread_local Allocations* watched = nullptr;
SDL_malloc_func realMalloc = nullptr;
SDL_calloc_func realCalloc = nullptr;
SDL_realloc_func realRealloc = nullptr;
SDL_free_func realFree = nullptr;

void* SDLCALL watchMalloc(size_t size) {
    void* p = realMalloc(size);
    if (watched && p) watched->live.push_back(p);
    return p;
}
void* SDLCALL watchCalloc(size_t count, size_t size) {
    void* p = realCalloc(count, size);
    if (watched && p) watched->live.push_back(p);
    return p;
}
void* SDLCALL watchRealloc(void* old, size_t size) {
    // Only a block the decode itself made is followed when it grows. SDL makes the thread's error
    // state with realloc (kept for the thread's life, not the decode's), the image parser its
    // image and shapes with malloc.
    bool ours = watched && old && watched->holds(old);
    void* p = realRealloc(old, size);
    if (ours && p) {
        if (old) watched->forget(old);
        watched->live.push_back(p);
    }
    return p;
}
void SDLCALL watchFree(void* p) {
    if (watched && p) watched->forget(p);
    realFree(p);
}

// The allocator is SDL's own (its functions called through), so what was allocated before it was
// put in and is freed after stays paired.
void watchAllocations() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
        SDL_SetMemoryFunctions(watchMalloc, watchCalloc, watchRealloc, watchFree);
    });
}

// One call of the SVG library; null (with SDL's error) when it gives no picture.
SDL_Surface* decode(const std::string& text, int w, int h) {
    watchAllocations();
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    if (!rw) return nullptr;
    Allocations mine;
    Allocations* outer = watched;
    watched = &mine;
    SDL_Surface* surf = w > 0 && h > 0 ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_LoadSVG_RW(rw);
    watched = outer;
    SDL_RWclose(rw);
    if (!surf)
        for (void* p : mine.live) realFree(p);
    return surf;
}

// Removes attribute `name` (and its quoted value) from the element text `tag`.
void removeAttribute(std::string& tag, const std::string& name) {
    size_t at, b, e;
    while (Sprite::svgAttribute(tag, name, 0, at, b, e)) tag.erase(at - 1, e + 1 - (at - 1));
}
}  // namespace

// The user units of the document's picture (x, y, w, h): its root's view box, else its own size.
bool viewBoxOf(const std::string& text, double vb[4]) {
    size_t pos = 0, end = 0;
    if (!Sprite::svgRootTag(text, pos, end)) return false;
    std::string tag = text.substr(pos, end - pos);
    size_t at, q, qe;
    if (!Sprite::svgAttribute(tag, "viewBox", 0, at, q, qe)) {
        int ow = 0, oh = 0;
        if (!Sprite::svgPixelSize(text, ow, oh)) return false;
        vb[0] = vb[1] = 0;
        vb[2] = ow;
        vb[3] = oh;
        return true;
    }
    std::string nums = tag.substr(q, qe - q);
    for (char& c : nums)
        if (c == ',') c = ' ';
    const char* p = nums.c_str();
    for (int i = 0; i < 4; ++i) {
        char* e = nullptr;
        vb[i] = std::strtod(p, &e);
        if (e == p) return false;
        p = e;
    }
    return true;
}

std::string svgSized(const std::string& text, int w, int h, const SDL_Rect* part) {
    size_t pos = 0, end = 0;
    if (!Sprite::svgRootTag(text, pos, end)) return {};
    std::string tag = text.substr(pos, end - pos);
    double vb[4] = {0, 0, 0, 0};
    size_t at, b, e;
    if (!Sprite::svgAttribute(tag, "viewBox", 0, at, b, e)) {
        // Without a view box the drawing is in pixels of its own size: give it that box to stretch.
        if (!viewBoxOf(text, vb)) return {};
        if (!part) tag += " viewBox=\"0 0 " + std::to_string(int(vb[2])) + " " + std::to_string(int(vb[3])) + "\"";
    } else if (part) {
        if (!viewBoxOf(text, vb)) return {};
        removeAttribute(tag, "viewBox");
    }
    removeAttribute(tag, "width");
    removeAttribute(tag, "height");
    removeAttribute(tag, "preserveAspectRatio");
    if (part) {
        if (!(vb[2] > 0) || !(vb[3] > 0)) return {};
        const double ux = vb[2] / double(w), uy = vb[3] / double(h);
        char box[200];
        std::snprintf(box, sizeof box, " viewBox=\"%.17g %.17g %.17g %.17g\"", vb[0] + double(part->x) * ux,
                      vb[1] + double(part->y) * uy, double(part->w) * ux, double(part->h) * uy);
        tag += box;
        w = part->w;
        h = part->h;
    }
    tag += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" preserveAspectRatio=\"none\"";
    return text.substr(0, pos) + tag + text.substr(end);
}

std::string unreadable(const std::string& svgText) {
    std::string why;
    return wellFormed(svgText, why) ? std::string() : "the file cannot be read: " + why;
}

SDL_Surface* loadSvg(const std::string& svgText, int w, int h, const SDL_Rect* part) {
    if (std::string why = unreadable(svgText); !why.empty()) {
        SDL_SetError("%s", why.c_str());
        return nullptr;
    }
    std::string sized = svgSized(svgText, w, h, part);
    const int ow = part ? part->w : w, oh = part ? part->h : h;
    SDL_Surface* surf = nullptr;
    if (!sized.empty()) {
        surf = decode(sized, 0, 0);
        if (surf && (surf->w != ow || surf->h != oh)) {
            SDL_FreeSurface(surf);
            surf = nullptr;
        }
    }
    if (!surf && !part) surf = decode(svgText, w, h);  // a document the rewrite does not suit: the library's own sizing
    return surf;
}

SDL_Surface* loadSvgAsIs(const std::string& svgText) { return decode(svgText, 0, 0); }

bool drawPartInto(const std::string& svgText, int w, int h, SDL_Rect r, SDL_Surface* dst, int dx, int dy,
                  const Layout* layout) {
    const int x0 = std::max(0, r.x - kPartMargin), y0 = std::max(0, r.y - kPartMargin);
    const int x1 = std::min(w, r.x + r.w + kPartMargin), y1 = std::min(h, r.y + r.h + kPartMargin);
    SDL_Rect grown{x0, y0, x1 - x0, y1 - y0};
    double vb[4];
    std::string within;
    if (layout && viewBoxOf(svgText, vb)) {
        // The grown part in user units, a pixel wider on every side.
        const double ux = vb[2] / double(w), uy = vb[3] / double(h);
        within = layout->within({vb[0] + double(x0 - 1) * ux, vb[1] + double(y0 - 1) * uy, vb[0] + double(x1 + 1) * ux,
                                 vb[1] + double(y1 + 1) * uy});
    }
    SDL_Surface* made = loadSvg(within.empty() ? svgText : within, w, h, &grown);
    if (!made) return false;
    SDL_SetSurfaceBlendMode(made, SDL_BLENDMODE_NONE);
    SDL_Rect src{r.x - x0, r.y - y0, r.w, r.h};
    SDL_Rect to{dx, dy, r.w, r.h};
    bool ok = SDL_BlitSurface(made, &src, dst, &to) == 0;
    SDL_FreeSurface(made);
    return ok;
}

}  // namespace eng::svg
