/*
 * Flattens the active canvases into a back-to-front list of placed nodes, which both drawing and
 * hit testing read. The list is built anew on each call to layout(), so nothing has to be
 * invalidated when objects move. One shared pointer state links the parts: run() writes it from
 * the input, Button::pressed() reads it, and childPlacement() shrinks a pressed button, so a press
 * changes both the picture and the hit area. Static initialisers hook in the drawing pass, the
 * state dump key and the preload planner, while the UiSystem object installs and removes the input
 * queries.
 */
#include "engine/ui/UiSystem.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/TouchArea.h"
#include "engine/render/Graphics.h"
#include "engine/render/ScenePreload.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateDump.h"
#include "engine/render/SpriteMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

namespace {
constexpr float kPressedScale = 0.95f;

struct PointerState {
    Ref<Button> pressed;
    bool over = false;  // the pointer is over the pressed button
};
PointerState& ptr() {
    static PointerState p;
    return p;
}

// Goes by the first canvas on the object that is not being destroyed. The flag is only ever
// raised, not cleared, so the caller must initialise it; planTree() relies on this to carry it
// down the tree.
bool enabledCanvasOn(const GameObject& g, bool& disabledCanvas) {
    for (auto& c : g.components())
        if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && !cv->destroyRequested()) {
            if (!cv->enabled()) disabledCanvas = true;
            return cv->enabled();
        }
    return false;
}

Button* ownButton(const GameObject& g) {
    Button* b = g.getComponent<Button>();
    return b && b->isActiveAndEnabled() ? b : nullptr;
}

// A button whose component is switched off greys nothing, because ownButton() skips it; only an
// enabled, non-interactable one does.
bool greyedBy(const GameObject& g) {
    Button* b = ownButton(g);
    return b && !b->interactable;
}

// Placement of `child` inside its parent's rectangle (parent-local canvas units).
Affine childPlacement(const GameObject& child, Vec2 pmin, Vec2 psize, Vec2& outMin, Vec2& outSize) {
    Vec2 aMin{0, 0}, aMax{1, 1}, pivot{0.5f, 0.5f}, delta{0, 0};
    if (const auto* rt = child.getComponent<RectTransform>()) {
        aMin = rt->anchorMin;
        aMax = rt->anchorMax;
        pivot = rt->pivot;
        delta = rt->sizeDelta;
    }
    const Transform& t = child.transform();
    Vec3 lp = t.localPosition();
    Vec2 a{pmin.x + psize.x * aMin.x, pmin.y + psize.y * aMin.y};
    Vec2 b{pmin.x + psize.x * aMax.x, pmin.y + psize.y * aMax.y};
    // Example on one axis: parent from 0 to 800, anchors 0.25 and 0.75, delta 100, pivot 0.5,
    // local position 10. The anchor box is 200..600, the size 400 + 100 = 500, the pivot lands at
    // 200 + 200 + 10 = 410, and the element covers 160..660.
    Vec2 size = (b - a) + delta;
    Vec2 pv{a.x + (b.x - a.x) * pivot.x + lp.x, a.y + (b.y - a.y) * pivot.y + lp.y};
    Vec3 sc = t.localScale();
    // The press factor goes into the transform rather than the size, so the button shrinks about
    // its pivot and its children shrink with it.
    if (Button* btn = ownButton(child); btn && btn->pressed()) sc = sc * kPressedScale;
    outMin = {-size.x * pivot.x, -size.y * pivot.y};
    outSize = size;
    return Affine::trs({pv.x, pv.y, 0}, t.localRotation(), {sc.x, sc.y, 1});
}

// The canvas object's own position, rotation and scale are not used: its rectangle starts at the
// screen's lower-left corner and is scaled evenly. With a factor of 2, canvas point (100, 50) is
// pixel (200, 100).
UiNode rootNode(Canvas& c) {
    UiNode n;
    n.object = &c.gameObject();
    n.canvas = &c;
    float k = c.scaleFactor();
    n.toScreen = Affine::trs({}, Quat{}, {k, k, 1});
    n.rectMin = {0, 0};
    n.rectSize = c.size();
    n.greyed = greyedBy(*n.object);
    return n;
}

// The parent's rectangle is given in the parent's own pivot-based units, the same space its
// toScreen maps from, so the two must be passed on together.
UiNode childNode(const UiNode& parent, GameObject& child) {
    UiNode n;
    n.object = &child;
    n.canvas = parent.canvas;
    n.toScreen = parent.toScreen * childPlacement(child, parent.rectMin, parent.rectSize, n.rectMin, n.rectSize);
    n.greyed = parent.greyed || greyedBy(child);
    return n;
}

// Parents go in before their children and siblings in child order, so later entries lie in front.
// The starting node's own activity is not checked here; the caller has to do that.
void walk(const UiNode& node, std::vector<UiNode>& out) {
    out.push_back(node);
    for (auto& ch : node.object->childObjects()) {
        if (ch->destroyRequested() || !ch->activeInHierarchy()) continue;
        bool disabled = false;
        if (enabledCanvasOn(*ch, disabled) || disabled) continue;  // a nested canvas is drawn in its own turn
        walk(childNode(node, *ch), out);
    }
}

// Moves the colour 70% of the way to its luminance, then darkens it. Pure opaque red has luminance
// 0.3 and becomes about (0.41, 0.17, 0.17) with alpha 0.9.
Color greyed(Color c) {
    float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {lerpf(c.r, l, 0.7f) * 0.8f, lerpf(c.g, l, 0.7f) * 0.8f, lerpf(c.b, l, 0.7f) * 0.8f, c.a * 0.9f};
}

const Sprite& whiteSprite() {
    static const std::shared_ptr<Sprite> s = Sprite::makeSolid("ui/white", 1, 1);
    return *s;
}

void drawImage(DrawContext& ctx, const UiNode& n, const Image& im) {
    Color c = n.greyed ? greyed(im.color) : im.color;
    if (c.a <= 0 || n.rectSize.x <= 0 || n.rectSize.y <= 0 || im.fillAmount() <= 0) return;
    // The cut is in the element's local units, measured from its left edge: a rectangle from -100
    // with width 200 and fill 0.25 is cut at -50. A full image gets a limit one unit past its
    // right edge, so rounding cannot shave it.
    float clipX = im.fillAmount() >= 1 ? n.rectMin.x + n.rectSize.x + 1 : n.rectMin.x + n.rectSize.x * im.fillAmount();
    const Sprite& s = im.sprite ? *im.sprite : whiteSprite();
    if (im.type == ImageType::Sliced && im.sprite)
        spritemesh::drawSliced(ctx, s, n.toScreen, n.rectMin, n.rectSize, c, 100.f / s.pixelsPerUnit(), clipX);
    else
        spritemesh::drawSimple(ctx, s, n.toScreen, n.rectMin, n.rectSize, c, clipX);
}

void drawText(DrawContext& ctx, const UiNode& n, const Text& t) {
    Color c = n.greyed ? greyed(t.color) : t.color;
    if (t.text.empty() || c.a <= 0) return;
    TextStyle st;
    st.size = t.fontSize;
    st.bold = t.bold;
    // The alignment value counts through a 3 by 3 grid row by row. Value 5 gives 5 % 3 - 1 = 1
    // horizontally and 1 - 5 / 3 = 0 vertically, so reordering the enum would break this.
    int a = int(t.alignment);
    st.hAlign = a % 3 - 1;
    st.vAlign = 1 - a / 3;
    ctx.drawText(t.text, st, n.toScreen, n.rectMin, n.rectSize, c);
}

// A non-interactable button still counts, so it stops the pointer from reaching what lies behind
// it.
bool takesPointer(const GameObject& g) {
    for (auto& c : g.components()) {
        if (auto* im = dynamic_cast<Image*>(c.get()); im && im->isActiveAndEnabled() && im->raycastTarget) return true;
        if (auto* b = dynamic_cast<Button*>(c.get()); b && b->isActiveAndEnabled()) return true;
    }
    return false;
}

// Brings the point into the element's local units instead of comparing screen boxes, so rotated
// elements are hit exactly. The min and max keep the test valid when a negative size delta turns
// the rectangle inside out.
bool contains(const UiNode& n, Vec2 p) {
    const Affine& m = n.toScreen;
    float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
    if (std::fabs(det) < 1e-9f) return false;  // scaled to nothing
    Vec3 l = m.inverse().apply({p.x, p.y, 0});
    Vec2 a = n.rectMin, b = n.rectMin + n.rectSize;
    return l.x >= std::min(a.x, b.x) && l.x <= std::max(a.x, b.x) && l.y >= std::min(a.y, b.y) && l.y <= std::max(a.y, b.y);
}

// The button a hit on `g` belongs to: its own, or the nearest one above it on the same canvas.
Button* buttonFor(GameObject* g) {
    // The button test comes before the canvas test, so a button on the canvas object itself is
    // still found. A disabled button is passed over and the climb goes on; a non-interactable one
    // is returned, and callers must check it.
    for (; g; g = g->parent()) {
        if (Button* b = ownButton(*g)) return b;
        if (g->getComponent<Canvas>()) break;
    }
    return nullptr;
}

const bool g_passRegistered = [] {
    Graphics::addScreenPass(100, [](DrawContext& ctx) { Ui::draw(ctx); });
    return true;
}();

// Each element's rectangle on the output in the state dump: pixels from the output's top-left
// corner, x, y, w, h, as a tap or a screenshot sees it (letterbox, safe area and canvas scale
// included). An element with a RectTransform that is not shown has null.
const bool g_dumpRegistered = [] {
    StateDump::registerObjectKey("screenRect", [](const GameObject& g, Json& out) {
        Rect r;
        if (!Ui::screenRectOf(g, r)) {
            if (!g.getComponent<RectTransform>()) return false;
            out = nullptr;
            return true;
        }
        Rect view = Graphics::gameView();
        if (view.w <= 0 || view.h <= 0) view = {0, 0, float(Screen::width()), float(Screen::height())};
        auto px = [](float v) { return std::round(v * 100.f) / 100.f; };  // hundredths: no float noise
        // Flips y from lower-left to top-left by measuring from the element's top edge. With a
        // view at y 20 and 1000 high, an element at y 100 and 50 high is written at 20 + 1000 -
        // 150 = 870.
        out = Json::array({px(view.x + r.x), px(view.y + view.h - (r.y + r.h)), px(r.w), px(r.h)});
        return true;
    });
    return true;
}();

// What a scene's canvases will draw, for pictures made ahead: every image, shown or hidden yet
// (a popup opened later: made after the first frame), at its full fill.
void planImage(ScenePreload::PlanContext& ctx, const UiNode& n, const Image& im) {
    if (!im.sprite || n.rectSize.x <= 0 || n.rectSize.y <= 0) return;
    const Sprite& s = *im.sprite;
    float noClip = n.rectMin.x + n.rectSize.x + 1;
    if (im.type == ImageType::Sliced)
        spritemesh::drawSliced(ctx, s, n.toScreen, n.rectMin, n.rectSize, {1, 1, 1, 1}, 100.f / s.pixelsPerUnit(), noClip);
    else
        spritemesh::drawSimple(ctx, s, n.toScreen, n.rectMin, n.rectSize, {1, 1, 1, 1}, noClip);
}

// `hidden`: under a canvas switched off, which shows nothing until it is switched on.
void planTree(const UiNode& node, ScenePreload::PlanContext& ctx, bool hidden = false) {
    // The flag is a by-value copy for each level: once raised it holds for all descendants but
    // does not leak to siblings. Unlike walk(), this descends into inactive children and nested
    // canvases too.
    enabledCanvasOn(*node.object, hidden);
    for (auto& comp : node.object->components())
        if (auto* im = dynamic_cast<Image*>(comp.get()); im && !im->destroyRequested()) {
            // The context is shared by the whole walk, so this must be set for each image before
            // planImage() draws into it.
            ctx.firstFrame = !hidden && ScenePreload::shownAtStart(*node.object, im);
            planImage(ctx, node, *im);
        }
    for (auto& ch : node.object->childObjects()) planTree(childNode(node, *ch), ctx, hidden);
}

const bool g_planRegistered = [] {
    ScenePreload::addScreenPlanner([](const Scene& scene, ScenePreload::PlanContext& ctx) {
        for (auto& root : scene.roots())
            root->visit([&](GameObject& g) {
                Canvas* c = g.getComponent<Canvas>();
                if (!c) return;
                for (GameObject* p = g.parent(); p; p = p->parent())
                    if (p->getComponent<Canvas>()) return;  // laid out with the canvas above it
                planTree(rootNode(*c), ctx);
            });
    });
    return true;
}();

void installQueries() {
    Input::setPointerOverUiQuery([](Vec2 p) { return Ui::raycast(p) != nullptr; });
    Input::setUiSelectedQuery([] { return Ui::pressedButton() != nullptr; });
}
}  // namespace

// Climbs from the object to the top of the hierarchy, then places each step back down from the
// canvas. On failure `out` is left untouched.
bool Ui::place(const GameObject& obj, UiNode& out) {
    if (obj.destroyRequested() || !obj.activeInHierarchy()) return false;
    std::vector<const GameObject*> chain;
    const GameObject* root = nullptr;
    for (const GameObject* g = &obj; g; g = g->parent()) {
        chain.push_back(g);
        bool disabled = false;
        // Overwritten on the way up, so it ends as the outermost enabled canvas, whose scale and
        // size govern everything below it.
        if (enabledCanvasOn(*g, disabled)) root = g;
        if (disabled) return false;  // under a disabled canvas: hidden
        (void)root;
    }
    if (!root) return false;
    size_t i = chain.size();
    while (chain[i - 1] != root) --i;
    Canvas* c = root->getComponent<Canvas>();
    if (!c->isActiveAndEnabled()) return false;
    UiNode n = rootNode(*c);
    // At this point chain[i - 1] is the root, so the loop starts at the root's child. For the
    // chain label, button, canvas, world, i is 3 and k runs 1, 0. When the object is the canvas
    // itself the loop does not run.
    for (size_t k = i - 1; k-- > 0;) n = childNode(n, *const_cast<GameObject*>(chain[k]));
    out = n;
    return true;
}

std::vector<UiNode> Ui::layout() {
    std::vector<UiNode> out;
    for (Canvas* c : Canvas::activeInDrawOrder()) {
        GameObject& g = c->gameObject();
        if (!g.activeInHierarchy()) continue;
        UiNode n;
        bool nested = false;
        // Ancestor canvases count here even when disabled; place() then refuses the nested one,
        // which keeps it hidden along with its parent.
        for (GameObject* p = g.parent(); p && !nested; p = p->parent()) nested = p->getComponent<Canvas>() != nullptr;
        if (nested) {
            if (!place(g, n)) continue;
            // place() reports the outermost canvas, so the node is reassigned to the nested one;
            // childNode() hands that on to everything walk() adds below it.
            n.canvas = c;
        } else {
            n = rootNode(*c);
        }
        walk(n, out);
    }
    return out;
}

void Ui::draw(DrawContext& ctx) {
    for (const UiNode& n : layout()) {
        for (auto& comp : n.object->components()) {
            // layout() filters by object activity only, so switched-off components have to be
            // skipped here.
            if (!comp->isActiveAndEnabled()) continue;
            if (auto* im = dynamic_cast<Image*>(comp.get()))
                drawImage(ctx, n, *im);
            else if (auto* t = dynamic_cast<Text*>(comp.get()))
                drawText(ctx, n, *t);
        }
    }
}

// Returns the element that was hit, which may be a label or image inside a button; use buttonFor()
// to get the button. An exact hit on a button wins over any enlarged margin.
GameObject* Ui::raycast(Vec2 p) {
    std::vector<UiNode> nodes = layout();
    size_t hit = nodes.size();
    for (size_t i = nodes.size(); i-- > 0;)
        if (takesPointer(*nodes[i].object) && contains(nodes[i], p)) {
            hit = i;
            break;
        }
    if (hit < nodes.size() && buttonFor(nodes[hit].object)) return nodes[hit].object;
    // Not on a button: a button drawn in front of what is there (or over nothing) and smaller
    // than a finger takes the press in its finger-sized margin.
    size_t behind = hit < nodes.size() ? hit : 0;
    // Runs from the front and stops at the element already hit, so a margin cannot reach through
    // it. With 10 nodes and a hit at 6, nodes 9, 8 and 7 are tried; with no hit, all of them are.
    for (size_t i = nodes.size(); i-- > behind;) {
        if (i == hit) break;
        Button* b = ownButton(*nodes[i].object);
        if (!b || !b->isActiveAndEnabled()) continue;
        Rect r;
        if (screenRectOf(*nodes[i].object, r) && TouchArea::growScreen(r).contains(p)) return nodes[i].object;
    }
    return hit < nodes.size() ? nodes[hit].object : nullptr;
}

bool Ui::screenRectOf(const GameObject& obj, Rect& out) {
    UiNode n;
    if (!place(obj, n)) return false;
    Vec2 a = n.rectMin, b = n.rectMin + n.rectSize;
    // All four corners are needed because under rotation any of them can be the extreme one: a 100
    // by 100 square turned 45 degrees gives a box about 141 wide.
    Vec3 c[4] = {n.toScreen.apply({a.x, a.y, 0}), n.toScreen.apply({b.x, a.y, 0}), n.toScreen.apply({a.x, b.y, 0}),
                 n.toScreen.apply({b.x, b.y, 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& q : c) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Stays set while the pointer has slid off the button, whereas Button::pressed() also needs the
// pointer to be over it.
Button* Ui::pressedButton() { return ptr().pressed.get(); }

bool Button::pressed() const { return ptr().pressed == this && ptr().over; }

UiSystem::UiSystem() {
    // The state is static and outlives the engine, so a press left from an earlier engine is
    // dropped here.
    ptr() = PointerState{};
    installQueries();
}
UiSystem::~UiSystem() {
    ptr() = PointerState{};
    Input::setPointerOverUiQuery(nullptr);
    Input::setUiSelectedQuery(nullptr);
}

// The input system (created first) starts every engine with no UI answers; Input::reset() keeps
// them, so installing once per engine is enough, and tests may plug in answers of their own.
void UiSystem::run(FramePhase, float) {
    PointerState& s = ptr();
    Vec2 p = Input::mousePosition().xy();
    if (Input::getMouseButtonDown(0)) {
        s.pressed.reset();
        if (Button* b = buttonFor(Ui::raycast(p)); b && b->interactable) s.pressed = b;
    }
    Button* b = s.pressed.get();
    // A button switched off or made non-interactable during the press loses its claim for good;
    // turning it back on before the release does not bring the click back.
    if (b && (!b->isActiveAndEnabled() || !b->interactable)) {
        s.pressed.reset();
        b = nullptr;
    }
    // Worked out anew on each run, so sliding off and back on again before releasing still clicks.
    s.over = b && buttonFor(Ui::raycast(p)) == b;
    // The second test ends a press when the button is no longer held although no release was
    // reported, so the claim cannot get stuck.
    if (Input::getMouseButtonUp(0) || (b && !Input::getMouseButton(0))) {
        bool cancelled = false;
        for (int i = 0; i < Input::touchCount(); ++i)
            if (Input::getTouch(i).phase == TouchPhase::Canceled) cancelled = true;
        bool click = b && s.over && !cancelled;
        // Cleared before the handlers run, so code called by onClick already sees no pressed
        // button. The click decision has to be taken before this.
        s.pressed.reset();
        s.over = false;
        if (click) b->onClick.raise();
    }
}

ENG_REGISTER_SYSTEM(UiSystem, FramePhase::UiPointer);

}  // namespace eng
