// What of an SVG document can show in a region of its picture: bounds of the elements the room
// pictures are drawn with, and the document for a region, which must draw that region exactly as
// the whole document does.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/SvgRegion.h"
#include "engine/scene/Assets.h"

using namespace eng::svg;

namespace {

struct BoundsCase {
    const char* element;
    Box inside;   // what the element surely covers
    Box outside;  // what the bounds may not pass
};

TEST(SvgBounds, HoldEveryKindOfElementTheRoomsAreDrawnWith) {
    // Strokes reach twice their width past the outline (a mitred join), 2 units for the default width.
    const BoundsCase cases[] = {
        {R"~(<rect x="10" y="20" width="30" height="40"/>)~", {10, 20, 40, 60}, {8, 18, 42, 62}},
        {R"~(<rect width="30" height="40" stroke-width="5"/>)~", {0, 0, 30, 40}, {-10, -10, 40, 50}},
        {R"~(<circle cx="50" cy="50" r="10"/>)~", {40, 40, 60, 60}, {38, 38, 62, 62}},
        {R"~(<ellipse cx="0" cy="0" rx="20px" ry="5"/>)~", {-20, -5, 20, 5}, {-22, -7, 22, 7}},
        {R"~(<line x1="0" y1="0" x2="100" y2="10" stroke-width="2"/>)~", {0, 0, 100, 10}, {-4, -4, 104, 14}},
        {R"~(<polygon points="0,0 50,10 20,60"/>)~", {0, 0, 50, 60}, {-2, -2, 52, 62}},
        // Relative moves, lines, curves and their shorthands, closing back to the start.
        {R"~(<path d="M10 10 l20 0 q10 10 0 20 t-20 0 c-5-5 -5-15 0-20 z m100 0 h10 v10 H100 Z"/>)~",
         {10, 10, 120, 30}, {-20, -2, 122, 62}},
        // An arc reaches the circle it lies on.
        {R"~(<path d="M0 0 A 10 10 0 0 1 20 0"/>)~", {0, -10, 20, 0}, {-42, -42, 42, 42}},
        // Transforms: a group's placement moves and scales what is in it.
        {R"~(<g transform="translate(100 50) scale(2)"><rect width="10" height="10"/><circle cx="20" cy="0" r="5"/></g>)~",
         {100, 40, 150, 70}, {96, 36, 154, 74}},
        {R"~(<rect width="10" height="10" transform="rotate(90)"/>)~", {-10, 0, 0, 10}, {-13, -3, 3, 13}},
        {R"~(<g stroke-width="10"><g><rect width="10" height="10"/></g></g>)~", {0, 0, 10, 10}, {-20, -20, 30, 30}},
        {R"~(<g transform="matrix(1 0 0 1 5 5)"><!-- a note --><path d="M0 0 L10 10"/></g>)~", {5, 5, 15, 15}, {3, 3, 17, 17}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.element);
        Box b;
        ASSERT_TRUE(elementBounds(c.element, b));
        EXPECT_TRUE(b.x0 <= c.inside.x0 && b.y0 <= c.inside.y0 && b.x1 >= c.inside.x1 && b.y1 >= c.inside.y1)
            << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1;
        EXPECT_TRUE(b.x0 >= c.outside.x0 && b.y0 >= c.outside.y0 && b.x1 <= c.outside.x1 && b.y1 <= c.outside.y1)
            << b.x0 << " " << b.y0 << " " << b.x1 << " " << b.y1;
    }
    // Unknown: kept whatever the region.
    for (const char* unknown : {R"~(<rect width="50%" height="10"/>)~", R"~(<rect width="10" height="10" style="stroke-width:90"/>)~",
                                R"~(<text x="0" y="0">hi</text>)~", R"~(<g transform="perspective(2)"><rect width="1" height="1"/></g>)~",
                                R"~(<path d="M0 0 X 5 5"/>)~", R"~(<g><use href="#a"/></g>)~", R"~(<rect width="10")~"}) {
        Box b;
        EXPECT_FALSE(elementBounds(unknown, b)) << unknown;
    }
}

const char* kDoc = R"~(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="100" viewBox="0 0 400 100">
  <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="100" gradientUnits="userSpaceOnUse">
    <stop offset="0" stop-color="#3366ff"/><stop offset="1" stop-color="#ffffff"/></linearGradient></defs>
  <rect width="400" height="100" fill="url(#sky)"/>
  <!-- the left half -->
  <circle cx="50" cy="50" r="30" fill="#ff0000" stroke="#000000" stroke-width="6"/>
  <g transform="translate(150 20) rotate(20)"><path d="M0 0 Q 20 40 40 0 Z" fill="#00aa00" stroke="#000000" stroke-width="4"/></g>
  <!-- the right half -->
  <rect x="250" y="10" width="60" height="60" rx="10" fill="#ffcc00" stroke="#000000" stroke-width="5"/>
  <path d="M330 80 L390 20 L390 80 Z" fill="#aa00ff"/>
  <text x="300" y="90">kept</text>
</svg>)~";

// The document's pixels x in [x0, x0 + w) at its own size, as the pictures' parts are made.
std::vector<uint32_t> rasterise(const std::string& doc, int x0, int w) {
    std::string sized = doc;
    const std::string box = "viewBox=\"0 0 400 100\"", size = "width=\"400\"";
    sized.replace(sized.find(box), box.size(), "viewBox=\"" + std::to_string(x0) + " 0 " + std::to_string(w) + " 100\"");
    sized.replace(sized.find(size), size.size(), "width=\"" + std::to_string(w) + "\"");
    SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), int(sized.size()));
    SDL_Surface* s = IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
    std::vector<uint32_t> px;
    if (!s) return px;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        px.insert(px.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return px;
}

TEST(SvgRegion, LeavesOutWhatCannotReachTheRegionAndDrawsItTheSame) {
    const std::string doc = kDoc;
    Layout layout(doc);
    EXPECT_EQ(layout.knownChildren(), 5);
    struct Region {
        int x0, w;
        std::vector<const char*> gone, kept;
    };
    const Region regions[] = {
        {0, 200, {"#ffcc00", "#aa00ff"}, {"#ff0000", "#00aa00", "url(#sky)", "<defs>", "<text", "the right half"}},
        {200, 200, {"#ff0000", "#00aa00"}, {"#ffcc00", "#aa00ff", "url(#sky)", "<defs>", "<text"}},
        {100, 100, {"#ff0000", "#ffcc00", "#aa00ff"}, {"#00aa00"}},
        {0, 400, {}, {"#ff0000", "#00aa00", "#ffcc00", "#aa00ff"}},
    };
    for (const Region& r : regions) {
        SCOPED_TRACE("x from " + std::to_string(r.x0) + ", " + std::to_string(r.w) + " wide");
        std::string part = layout.within({double(r.x0), 0, double(r.x0 + r.w), 100});
        for (const char* g : r.gone) EXPECT_EQ(part.find(g), std::string::npos) << g;
        for (const char* k : r.kept) EXPECT_NE(part.find(k), std::string::npos) << k;
        std::vector<uint32_t> want = rasterise(doc, r.x0, r.w), got = rasterise(part, r.x0, r.w);
        ASSERT_FALSE(want.empty());
        EXPECT_TRUE(got == want) << "the region's pixels are the whole document's";
    }
    // What could tie elements together from afar keeps the document whole.
    for (const char* tie : {"<style>rect { fill: red }</style>", "<use href=\"#a\"/>"}) {
        std::string tied = doc;
        tied.insert(tied.find("<defs>"), tie);
        EXPECT_EQ(Layout(tied).within({0, 0, 10, 10}), tied) << tie;
    }
}

// The first room's background: most of its shapes are read, and a region of it a part's size
// leaves most of them out.
TEST(SvgRegion, ReadsTheFirstRoomsBackground) {
    std::string error;
    auto path = eng::Assets::resolve("sprites", "home_bg", ".svg", error);
    SDL_RWops* rw = SDL_RWFromFile(path.string().c_str(), "rb");
    ASSERT_TRUE(rw) << path;
    std::string text(size_t(SDL_RWsize(rw)), '\0');
    SDL_RWread(rw, text.data(), 1, text.size());
    SDL_RWclose(rw);
    Layout layout(text);
    EXPECT_GT(layout.knownChildren(), 200);
    EXPECT_LT(layout.within({0, 0, 220, 200}).size(), text.size() / 3);
}

}  // namespace
