#include "engine/render/SvgSized.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/SvgRegion.h"

namespace eng::svg {

namespace {
constexpr int kPartMargin = 2;  // pixels drawn past each side of a band or part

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

SDL_Surface* loadSvg(const std::string& svgText, int w, int h, const SDL_Rect* part) {
    std::string sized = svgSized(svgText, w, h, part);
    const int ow = part ? part->w : w, oh = part ? part->h : h;
    SDL_Surface* surf = nullptr;
    if (!sized.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), int(sized.size()));
        surf = rw ? IMG_LoadSVG_RW(rw) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (surf && (surf->w != ow || surf->h != oh)) {
            SDL_FreeSurface(surf);
            surf = nullptr;
        }
    }
    if (!surf && !part) {  // a document the rewrite does not suit: the library's own sizing
        SDL_RWops* rw = SDL_RWFromConstMem(svgText.data(), int(svgText.size()));
        surf = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
    }
    return surf;
}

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
