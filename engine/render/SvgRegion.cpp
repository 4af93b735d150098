/*
 * Cuts an SVG document down to the root's children that may show in a region. Layout walks those
 * children once, finding where each ends with elementEnd and its box with boundsAt, which recurses
 * through groups and applies transforms and stroke widths; within then copies the text without the
 * children whose box misses the region. The parser reads a small part of SVG and gives up on the
 * rest: a child it cannot measure is kept, and a document it cannot walk is returned whole. Boxes
 * may therefore be too large, but must not be too small, or visible parts would vanish.
 */
#include "engine/render/SvgRegion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/render/Sprite.h"

namespace eng::svg {

namespace {

// x' = a x + c y + e, y' = b x + d y + f
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // The product applies `o` first and then this matrix, so an outer transform stands on the
    // left.
    Matrix operator*(const Matrix& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
                b * o.e + d * o.f + f};
    }
};

struct Bounds {
    // False until the first point, which replaces the box instead of growing it; otherwise each
    // box would also take in its default value.
    bool any = false;
    Box box;
    void add(double x, double y) {
        if (!any) {
            box = {x, y, x, y};
            any = true;
            return;
        }
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
    }
    void add(const Box& b) {
        add(b.x0, b.y0);
        add(b.x1, b.y1);
    }
};

// The colon lets prefixed names such as xlink:href through. The cast matters because isalnum is
// undefined for negative char values, which UTF-8 bytes can be.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.'; }

// Numbers of an attribute or a path: separated by spaces or commas, or by a sign or a second dot.
struct Numbers {
    // Both pointers lie in a null-terminated string, which strtod needs because it does not know
    // `end`.
    const char* p;
    const char* end;
    void skip() {
        while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
    }
    bool number(double& out) {
        skip();
        if (p >= end) return false;
        char c = *p;
        // Checked before strtod, which would also accept words such as "inf" and "nan".
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) return false;
        char* stop = nullptr;
        out = std::strtod(p, &stop);
        // On failure `p` stays on the offending text, so callers can tell a clean end from a
        // leftover. "10-5.5.5" reads as 10, -5.5 and 0.5, since strtod stops at the second sign or
        // dot.
        if (stop == p || stop > end || !std::isfinite(out)) return false;
        p = stop;
        return true;
    }
    // An arc's flag: one digit, which may touch what follows.
    bool flag(double& out) {
        // In an arc's "0110 10" the flags are 0 and 1 and the end point is 10 10; number() would
        // take 0110 as one value.
        skip();
        if (p >= end || (*p != '0' && *p != '1')) return false;
        out = *p == '1';
        ++p;
        return true;
    }
    bool atNumber() {
        skip();
        return p < end && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' || *p == '.');
    }
};

// A start tag's name and attributes (the text from "<" to ">").
struct Tag {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    bool selfClosing = false;
    // Gives the first attribute of that name, or null; the pointer is good only as long as the tag
    // is unchanged.
    const std::string* get(const char* key) const {
        for (auto& [k, v] : attrs)
            if (k == key) return &v;
        return nullptr;
    }
};

// Reads the start tag at `pos` (on its "<"); `pos` ends past its ">". False on anything odd.
bool readTag(const std::string& s, size_t& pos, Tag& t) {
    size_t i = pos + 1;
    size_t n0 = i;
    while (i < s.size() && isNameChar(s[i])) ++i;
    t.name = s.substr(n0, i - n0);
    // Also turns away "</", "<!" and "<?", as none of them has a name character after the "<".
    if (t.name.empty()) return false;
    for (;;) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) return false;
        if (s[i] == '>') {
            pos = i + 1;
            return true;
        }
        if (s[i] == '/') {
            if (i + 1 >= s.size() || s[i + 1] != '>') return false;
            t.selfClosing = true;
            pos = i + 2;
            return true;
        }
        size_t k0 = i;
        while (i < s.size() && isNameChar(s[i])) ++i;
        if (i == k0) return false;
        std::string key = s.substr(k0, i - k0);
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size() || s[i] != '=') return false;
        ++i;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return false;
        // Searches for the same quote character that opened the value, so a '>' or the other kind
        // of quote inside it does not end the tag.
        size_t close = s.find(s[i], i + 1);
        if (close == std::string::npos) return false;
        t.attrs.emplace_back(std::move(key), s.substr(i + 1, close - i - 1));
        i = close + 1;
    }
}

// Past the element whose start tag is at `pos`: `end` is just after its end tag.
bool elementEnd(const std::string& s, size_t pos, size_t& end) {
    Tag t;
    size_t i = pos;
    if (!readTag(s, i, t)) return false;
    if (t.selfClosing) {
        end = i;
        return true;
    }
    // Counts open elements: in "<g><rect/></g>" the self-closed rect leaves the depth at 1 and
    // "</g>" brings it to 0, with `i` just past it.
    int depth = 1;
    while (depth > 0) {
        i = s.find('<', i);
        if (i == std::string::npos) return false;
        if (s.compare(i, 4, "<!--") == 0) {
            size_t c = s.find("-->", i + 4);
            if (c == std::string::npos) return false;
            i = c + 3;
        } else if (s.compare(i, 2, "</") == 0) {
            size_t c = s.find('>', i);
            if (c == std::string::npos) return false;
            i = c + 1;
            --depth;
        } else if (s.compare(i, 2, "<!") == 0 || s.compare(i, 2, "<?") == 0) {
            // CDATA and declarations may hold "<" that starts no tag, so the count could go wrong;
            // the element is refused instead.
            return false;
        } else {
            Tag inner;
            if (!readTag(s, i, inner)) return false;
            if (!inner.selfClosing) ++depth;
        }
    }
    end = i;
    return true;
}

// A length in user units: a number, optionally in px.
bool length(const std::string* v, double& out, double fallback, bool required) {
    // A missing attribute gives the fallback, but fails when it is required, such as a rect's
    // width.
    if (!v) {
        out = fallback;
        return !required;
    }
    const char* p = v->c_str();
    char* stop = nullptr;
    out = std::strtod(p, &stop);
    if (stop == p || !std::isfinite(out)) return false;
    std::string unit(stop);
    unit.erase(std::remove_if(unit.begin(), unit.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
               unit.end());
    // "2" and "2px" both give 2; "50%" or "1em" fail, since their size depends on things not known
    // here.
    return unit.empty() || unit == "px";
}

// Reads a transform list into one matrix; no attribute means the identity. An unknown name or a
// wrong count of numbers fails, because leaving one step out would put the box in the wrong place.
bool transform(const std::string* v, Matrix& m) {
    m = Matrix{};
    if (!v) return true;
    const char* p = v->c_str();
    const char* end = p + v->size();
    while (p < end) {
        while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
        if (p >= end) break;
        const char* n0 = p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p))) ++p;
        std::string name(n0, p);
        while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (p >= end || *p != '(') return false;
        const char* close = std::find(p, end, ')');
        if (close == end) return false;
        Numbers nums{p + 1, close};
        double a[6];
        int n = 0;
        while (n < 6 && nums.number(a[n])) ++n;
        nums.skip();
        // A seventh number, or anything that is not a number, leaves `p` short of the bracket.
        if (nums.p != close) return false;
        Matrix t;
        if (name == "translate" && (n == 1 || n == 2)) {
            t.e = a[0];
            t.f = n == 2 ? a[1] : 0;
        } else if (name == "scale" && (n == 1 || n == 2)) {
            t.a = a[0];
            t.d = n == 2 ? a[1] : a[0];
        } else if (name == "rotate" && (n == 1 || n == 3)) {
            double r = a[0] * 3.14159265358979323846 / 180.0;
            Matrix rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
            if (n == 3) {
                // Moves the centre to the origin, turns, and moves back: "rotate(90 10 0)" leaves
                // the point 10,0 where it is.
                Matrix to{1, 0, 0, 1, a[1], a[2]}, back{1, 0, 0, 1, -a[1], -a[2]};
                t = to * rot * back;
            } else {
                t = rot;
            }
        } else if (name == "matrix" && n == 6) {
            t = {a[0], a[1], a[2], a[3], a[4], a[5]};
        } else if (name == "skewX" && n == 1) {
            t.c = std::tan(a[0] * 3.14159265358979323846 / 180.0);
        } else if (name == "skewY" && n == 1) {
            t.b = std::tan(a[0] * 3.14159265358979323846 / 180.0);
        } else {
            return false;
        }
        // Multiplying on the right makes the last step in the list act first: "translate(10)
        // scale(2)" takes x 3 to 6 and then to 16.
        m = m * t;
        p = close + 1;
    }
    return true;
}

// Bounds of a path's outline: every point it passes and every control point (a curve stays inside
// the hull of its control points); an arc by the largest circle it could lie on.
bool pathBounds(const std::string& d, Bounds& out) {
    Numbers in{d.c_str(), d.c_str() + d.size()};
    double cx = 0, cy = 0, sx = 0, sy = 0;
    char cmd = 0;
    for (;;) {
        in.skip();
        if (in.p >= in.end) return true;
        if (std::isalpha(static_cast<unsigned char>(*in.p))) {
            // The command is kept between rounds, so further numbers without a letter repeat it:
            // "L 1 1 2 2" is two lines.
            cmd = *in.p++;
        } else if (cmd == 0) {
            return false;
        } else if (cmd == 'M') {
            cmd = 'L';  // more pairs after a move are lines
        } else if (cmd == 'm') {
            cmd = 'l';
        }
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        const char up = char(std::toupper(static_cast<unsigned char>(cmd)));
        // Reads a pair and adds it to the bounds, for end points and control points alike. It
        // leaves cx and cy alone, so each pair of a relative curve counts from the segment's
        // start, as SVG wants.
        auto point = [&](double& x, double& y) {
            if (!in.number(x) || !in.number(y)) return false;
            if (rel) {
                x += cx;
                y += cy;
            }
            out.add(x, y);
            return true;
        };
        double x, y, x1, y1, x2, y2;
        const double px = cx, py = cy;  // where the segment starts
        switch (up) {
        case 'Z':
            cx = sx;
            cy = sy;
            if (in.atNumber()) return false;
            continue;
        case 'M':
            if (!point(x, y)) return false;
            // The start of the subpath is kept in sx and sy, as closing the path returns there.
            cx = sx = x;
            cy = sy = y;
            break;
        case 'L':
        case 'T':
            if (!point(x, y)) return false;
            cx = x;
            cy = y;
            break;
        case 'H':
            if (!in.number(x)) return false;
            if (rel) x += cx;
            cx = x;
            out.add(cx, cy);
            break;
        case 'V':
            if (!in.number(y)) return false;
            if (rel) y += cy;
            cy = y;
            out.add(cx, cy);
            break;
        case 'Q':
        case 'S':
            if (!point(x1, y1) || !point(x, y)) return false;
            cx = x;
            cy = y;
            break;
        case 'C':
            if (!point(x1, y1) || !point(x2, y2) || !point(x, y)) return false;
            cx = x;
            cy = y;
            break;
        case 'A': {
            double rx, ry, turn, large, sweep;
            if (!in.number(rx) || !in.number(ry) || !in.number(turn) || !in.flag(large) || !in.flag(sweep) || !point(x, y))
                return false;
            rx = std::fabs(rx);
            ry = std::fabs(ry);
            // With a zero radius the arc is a straight line, and its end was already added by
            // point().
            if (rx > 0 && ry > 0) {
                // Radii too small for the chord are scaled up: by at most half the chord over the smaller.
                double half = std::hypot(x - cx, y - cy) * 0.5;
                // The centre is at most r from the start and the far side another r, hence 2r each
                // way. Radii of 5 with a chord of 20 give half 10 and r 10, so the box reaches 20
                // from the start.
                double r = std::max(rx, ry) * std::max(1.0, half / std::min(rx, ry));
                out.add(cx - 2 * r, cy - 2 * r);
                out.add(cx + 2 * r, cy + 2 * r);
            }
            cx = x;
            cy = y;
            break;
        }
        default:
            return false;
        }
        // A T or S reflects the previous control point about where it starts; that point lies in
        // the bounds so far, so its reflection lies in their reflection.
        if (up == 'T' || up == 'S') {
            // A copy, because the first add below already changes out.box. With a start at x 10
            // and a box of 0..30, the reflected edges are 20 and -10, and the box becomes -10..30.
            Box b = out.box;
            out.add(2 * px - b.x0, 2 * py - b.y0);
            out.add(2 * px - b.x1, 2 * py - b.y1);
        }
    }
}

// Bounds in the element's own user units (before its transform), without strokes.
bool shapeBounds(const Tag& t, Bounds& out) {
    double x, y, w, h, r, rx, ry;
    // Rounded corners stay inside the plain rectangle, so rx and ry need no reading.
    if (t.name == "rect") {
        if (!length(t.get("x"), x, 0, false) || !length(t.get("y"), y, 0, false) || !length(t.get("width"), w, 0, true) ||
            !length(t.get("height"), h, 0, true))
            return false;
        out.add(x, y);
        out.add(x + w, y + h);
        return true;
    }
    if (t.name == "circle" || t.name == "ellipse") {
        if (!length(t.get("cx"), x, 0, false) || !length(t.get("cy"), y, 0, false)) return false;
        if (t.name == "circle") {
            if (!length(t.get("r"), r, 0, true)) return false;
            rx = ry = r;
        } else if (!length(t.get("rx"), rx, 0, true) || !length(t.get("ry"), ry, 0, true)) {
            return false;
        }
        out.add(x - std::fabs(rx), y - std::fabs(ry));
        out.add(x + std::fabs(rx), y + std::fabs(ry));
        return true;
    }
    if (t.name == "line") {
        double x2, y2;
        if (!length(t.get("x1"), x, 0, false) || !length(t.get("y1"), y, 0, false) || !length(t.get("x2"), x2, 0, false) ||
            !length(t.get("y2"), y2, 0, false))
            return false;
        out.add(x, y);
        out.add(x2, y2);
        return true;
    }
    if (t.name == "polygon" || t.name == "polyline") {
        const std::string* pts = t.get("points");
        if (!pts) return false;
        Numbers in{pts->c_str(), pts->c_str() + pts->size()};
        while (in.number(x)) {
            // An odd count of numbers fails.
            if (!in.number(y)) return false;
            out.add(x, y);
        }
        in.skip();
        // Text left after the last pair means the list was not fully read, so the points so far
        // cannot be relied on.
        return in.p == in.end;
    }
    if (t.name == "path") {
        const std::string* d = t.get("d");
        return d && pathBounds(*d, out);
    }
    // Other elements, such as text or image, have no box here. Inside a group this makes the whole
    // group unknown, so it is kept.
    return false;
}

bool boundsAt(const std::string& s, size_t pos, size_t end, double strokeWidth, Box& out);

// Attributes that could place or size an element in a way not read here.
bool hasUnreadAttribute(const Tag& t) {
    // These can change a stroke or transform from CSS, or draw past the outline, as markers do;
    // their presence alone is enough to refuse, whatever the value.
    for (auto& [k, v] : t.attrs)
        if (k == "style" || k == "class" || k == "clip-path" || k == "mask" || k == "filter" || k == "marker-start" ||
            k == "marker-mid" || k == "marker-end" || k == "vector-effect")
            return true;
    return false;
}

// Bounds of the element at `pos`, with its own transform applied, in its parent's units. `end` is
// just past the element, as found by elementEnd. `strokeWidth` is the inherited value; being a
// copy, an override here reaches this element's children but not its siblings. On false, `out`
// must not be used.
bool boundsAt(const std::string& s, size_t pos, size_t end, double strokeWidth, Box& out) {
    Tag t;
    size_t i = pos;
    if (!readTag(s, i, t) || hasUnreadAttribute(t)) return false;
    Matrix m;
    if (!transform(t.get("transform"), m)) return false;
    if (const std::string* sw = t.get("stroke-width"); sw && !length(sw, strokeWidth, 0, true)) return false;
    double miter = 4;
    if (const std::string* ml = t.get("stroke-miterlimit"); ml && !length(ml, miter, 4, true)) return false;
    Bounds local;
    if (t.name == "g") {
        if (!t.selfClosing) {
            size_t close = end;  // the children lie between the start tag and the end tag
            // Each child is jumped over as a whole, so the first "</" seen at this level belongs
            // to the group.
            while (i < close) {
                size_t lt = s.find('<', i);
                if (lt == std::string::npos || lt >= close) break;
                if (s.compare(lt, 4, "<!--") == 0) {
                    size_t c = s.find("-->", lt + 4);
                    if (c == std::string::npos) return false;
                    i = c + 3;
                    continue;
                }
                if (s.compare(lt, 2, "</") == 0) break;  // the group's own end tag
                size_t childEnd;
                if (!elementEnd(s, lt, childEnd)) return false;
                Box b;
                // One child that cannot be measured fails the group, since its part of the box
                // would be missing.
                if (!boundsAt(s, lt, childEnd, strokeWidth, b)) return false;
                local.add(b);
                i = childEnd;
            }
        }
        if (!local.any) {  // draws nothing: where it stands will do
            out = {m.e, m.f, m.e, m.f};
            return true;
        }
    } else {
        if (!shapeBounds(t, local)) return false;
        if (!t.selfClosing) {
            // Only descriptions may sit inside a shape.
            size_t lt = s.find('<', i);
            if (lt != std::string::npos && lt < end && s.compare(lt, 2, "</") != 0) return false;
        }
        // A stroke reaches half its width past the outline, a mitred join up to half the limit times it.
        const double reach = std::fabs(strokeWidth) * 0.5 * std::max(1.0, miter);
        local.box.x0 -= reach;
        local.box.y0 -= reach;
        local.box.x1 += reach;
        local.box.y1 += reach;
    }
    const Box& b = local.box;
    Bounds placed;
    // Places all four corners, as a rotation or skew can make any of them the extreme one. A unit
    // square at the origin turned by 45 degrees ends up about 1.41 wide.
    for (auto [x, y] : {std::pair{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}})
        placed.add(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
    out = placed.box;
    return true;
}

// Children of the root that draw nothing and may be referred to by others: always kept.
bool neverLeftOut(const std::string& name) {
    // These names are the group and the shapes that shapeBounds measures; a shape added there is
    // still kept in full until it is listed here too.
    return name != "g" && name != "rect" && name != "circle" && name != "ellipse" && name != "line" && name != "polygon" &&
           name != "polyline" && name != "path";
}

}  // namespace

// Box of a single element's text, which must begin with its "<"; text after the element is
// ignored. The box is in the units around the element, with its own transform applied.
bool elementBounds(const std::string& element, Box& out, double strokeWidth) {
    size_t end;
    if (element.empty() || element[0] != '<' || !elementEnd(element, 0, end)) return false;
    return boundsAt(element, 0, end, strokeWidth, out);
}

// Each early return leaves the layout unusable, so within() gives the whole text back; usable_ is
// set only once the root's end tag is reached.
Layout::Layout(const std::string& text) : text_(text) {
    // These can tie one element to another: a use draws an element that stands elsewhere, and a
    // style rule can depend on siblings. Taking one child out could then change the others. The
    // search covers the whole text, comments included.
    for (const char* tie : {"<style", "class=", "style=", "<use", "<![CDATA[", "<!ENTITY"})
        if (text.find(tie) != std::string::npos) return;
    size_t rootBegin, rootEnd;
    if (!Sprite::svgRootTag(text, rootBegin, rootEnd)) return;
    Tag root;
    size_t i = rootBegin;
    // Child boxes are in the root's user units, so a transform on the root is refused rather than
    // applied.
    if (!readTag(text, i, root) || root.selfClosing || hasUnreadAttribute(root) || root.get("transform")) return;
    // SVG's initial stroke width, for when the root sets none.
    double rootStroke = 1;
    if (const std::string* sw = root.get("stroke-width"); sw && !length(sw, rootStroke, 1, true)) return;
    for (;;) {
        size_t lt = text.find('<', i);
        if (lt == std::string::npos) return;
        if (text.compare(lt, 4, "<!--") == 0) {
            size_t c = text.find("-->", lt + 4);
            if (c == std::string::npos) return;
            i = c + 3;
            continue;
        }
        if (text.compare(lt, 2, "</") == 0) break;  // the root's end
        if (text.compare(lt, 2, "<!") == 0 || text.compare(lt, 2, "<?") == 0) return;
        Child c;
        c.begin = lt;
        if (!elementEnd(text, lt, c.end)) return;
        Tag t;
        size_t k = lt;
        // The result can be ignored, since elementEnd has just read this same tag. `k` is a copy
        // because readTag moves the position, while `lt` is needed again below.
        readTag(text, k, t);
        // The box means something only when `known` is true; an unknown child is still recorded,
        // but stays in the output.
        c.known = !neverLeftOut(t.name) && boundsAt(text, lt, c.end, rootStroke, c.box);
        children_.push_back(c);
        i = c.end;
    }
    usable_ = true;
}

// Copies the text from one left-out child to the next, so kept elements, their order and the text
// between them stay as they were. `region` must be in the root's user units, like the boxes.
std::string Layout::within(const Box& region) const {
    if (!usable_) return text_;
    std::string out;
    out.reserve(text_.size());
    size_t from = 0;
    for (const Child& c : children_) {
        if (!c.known || c.box.meets(region)) continue;
        out.append(text_, from, c.begin - from);
        // If a child at 20..30 is left out, the output is the text before 20 and then from 30 on.
        // This relies on the children being stored in document order without overlap, as the
        // constructor does.
        from = c.end;
    }
    out.append(text_, from, std::string::npos);
    return out;
}

int Layout::knownChildren() const {
    int n = 0;
    for (const Child& c : children_) n += c.known;
    return n;
}

}  // namespace eng::svg
