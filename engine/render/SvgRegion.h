#pragma once
// Of an SVG document, the drawing that can show in one region of its picture. The rasteriser goes
// through every shape of a document for every row of the picture it makes, wherever the shape is,
// so a part of a wide background would cost nearly as much as the whole: the root's children whose
// bounds lie wholly outside the region are left out of the part's document, and what is left draws
// the region's pixels exactly as the whole document does.
//
// Conservative: a child whose bounds are not known (text, an element of a kind not read here, a
// length in relative units, an attribute that could move it) is kept, and a document with anything
// that ties elements to each other from afar (style sheets and classes, style attributes, <use>,
// CDATA) is kept whole.
#include <string>
#include <vector>

namespace eng::svg {

// A rectangle in user units.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool meets(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

// Bounds of one element (its text from "<" to the end of its end tag) in its parent's user units,
// its own transform, strokes and their joins included. False when they cannot be known.
// `strokeWidth`: the width it inherits.
bool elementBounds(const std::string& element, Box& out, double strokeWidth = 1);

// The root's children of a document with their bounds, read once.
class Layout {
public:
    explicit Layout(const std::string& text);
    // The document with the root's children that cannot reach `region` (in the root's user units:
    // its view box's) left out; the document as it is when nothing can be.
    std::string within(const Box& region) const;
    // Children whose bounds are known (tests).
    int knownChildren() const;

private:
    struct Child {
        size_t begin = 0, end = 0;  // text of the element
        bool known = false;
        Box box;
    };
    const std::string& text_;
    bool usable_ = false;
    std::vector<Child> children_;
};

}  // namespace eng::svg
