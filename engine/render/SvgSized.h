#pragma once
// An SVG document made into pixels at an exact size: the drawing stretched to fill w x h pixels
// (SDL_image's own sized loader keeps the aspect and rounds the size up), or only some pixels of
// that picture, so the parts or bands of a picture made one by one put together give the picture.
// Safe on any thread.
#include <SDL.h>

#include <string>

namespace eng::svg {

class Layout;

// The user units of the document's picture (x, y, w, h): its root's view box, else its own size.
bool viewBoxOf(const std::string& text, double vb[4]);

// The document rewritten to draw at exactly w x h pixels, its drawing stretched to fill them; with
// `part`, only those pixels of that picture (x, y, w, h from its top-left corner): the same drawing
// at the same scale moved by whole pixels. Empty when the document has no root element to size.
std::string svgSized(const std::string& text, int w, int h, const SDL_Rect* part);

// The picture at w x h pixels, or its pixels `part` (see svgSized); null when it cannot be made,
// with SDL's error saying why ("the file cannot be read: not XML (line ...)" for a body that is
// not XML).
SDL_Surface* loadSvg(const std::string& svgText, int w, int h, const SDL_Rect* part = nullptr);

// Why the document cannot be read ("the file cannot be read: not XML (line ...)"), as loadSvg
// fails with it; empty when it can. For a failure on another thread, whose SDL error is its own.
std::string unreadable(const std::string& svgText);

// The document at the size it gives itself, as the SVG library reads it (a sprite with only
// relative sizes); null when it gives none. A failed read leaves nothing allocated behind.
SDL_Surface* loadSvgAsIs(const std::string& svgText);

// Rasterises the pixels `r` of the w x h picture into `dst` at (dx, dy). A part's edge pixels miss
// what lies past them: the part is drawn a few pixels larger on every side and only its own are
// kept. With the document's `layout`, what cannot reach the part is left out. False when the
// document does not suit (the caller rasterises the picture whole).
bool drawPartInto(const std::string& svgText, int w, int h, SDL_Rect r, SDL_Surface* dst, int dx, int dy,
                  const Layout* layout = nullptr);

}  // namespace eng::svg
