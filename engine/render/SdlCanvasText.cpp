// Texts: fonts opened once per style and pixel size, each text made once into a picture (kept
// while it is drawn) and drawn as pictures are.
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/SdlCanvasInternal.h"

namespace eng {

using canvas_internal::axisScales;

namespace {
const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

// A failed open is stored as null under its key, so later calls with the same style and size
// return null at once and don't touch the disk again.
TTF_Font* SdlCanvas::font(bool bold, int px) {
    auto key = std::make_pair(bold, px);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_WasInit() ? TTF_OpenFont(bold ? kFontBold : kFontRegular, px) : nullptr;
    // The flag is shared by all styles and sizes, so only the first failure is logged.
    if (!f && !fontFailed_) {
        fontFailed_ = true;
        Log::error(std::string("font ") + (bold ? kFontBold : kFontRegular) + " cannot be opened: " + TTF_GetError());
    }
    fonts_[key] = f;
    return f;
}

void SdlCanvas::drawText(const std::string& text, const TextStyle& style, const Affine& xf, Vec2 a, Vec2 size,
                         Color col) {
    if (text.empty() || col.a <= 0 || style.size <= 0) return;
    Affine m = space_ * xf;
    float sx, sy;
    axisScales(m, sx, sy);
    // Written as a negation so that NaN is refused along with zero, because both scales are
    // divisors further down.
    if (!(sx > 0) || !(sy > 0)) return;
    int px = std::clamp(int(std::lround(style.size * sy)), 1, 512);
    // A box 100 wide at scale 1.5 wraps at 150 pixels. The minimum of 1 matters because SDL_ttf
    // takes 0 as "break only at newlines", which is what unwrapped text passes.
    int wrap = style.wrap ? std::max(1, int(std::floor(std::fabs(size.x) * sx))) : 0;
    int align = style.hAlign < 0 ? TTF_WRAPPED_ALIGN_LEFT : style.hAlign > 0 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER;
    std::string key = text;
    // Everything that changes the pixels goes into the key. Colour stays out: the text is rendered
    // white and gets its colour in drawPicture, so one picture serves every colour.
    key += '\x1f' + std::to_string(px) + (style.bold ? "b" : "r") + std::to_string(wrap) + "a" + std::to_string(align);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextRaster t;
        if (TTF_Font* f = font(style.bold, px)) {
            TTF_SetFontWrappedAlign(f, align);
            SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(wrap));
            if (s) {
                upload(s, t.pic, 0);
                SDL_FreeSurface(s);
            }
        }
        // Stored even when rendering failed. The entry then has no tiles, and later draws stop at
        // the check below without rendering again.
        it = texts_.emplace(key, std::move(t)).first;
    }
    TextRaster& t = it->second;
    t.lastFrame = frame_;
    if (t.pic.tiles.empty()) return;
    // Converts pixels back to local units, since drawPicture applies the matrix again: 300 pixels
    // at scale 1.5 are 200 units.
    float lw = float(t.pic.w) / sx, lh = float(t.pic.h) / sy;
    Vec2 p;
    // Centring splits the spare width: a text 60 wide in a box of 100 starts 20 in. A text wider
    // than the box sticks out equally on both sides.
    p.x = style.hAlign < 0 ? a.x : style.hAlign > 0 ? a.x + size.x - lw : a.x + (size.x - lw) * 0.5f;
    p.y = style.vAlign > 0 ? a.y + size.y - lh : style.vAlign < 0 ? a.y : a.y + (size.y - lh) * 0.5f;
    drawPicture(t.pic, m, p, {lw, lh}, {0, 0}, {1, 1}, col);
}

}  // namespace eng
