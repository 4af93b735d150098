// TEMPORARY stand-ins for the render module's sources (Renderer.cpp, Sprite.cpp, SpriteRenderer.cpp)
// so the animation and particle code links and tests before they are merged. Delete this file when
// the real ones land.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

namespace {
uint64_t g_renderers = 0;
}

Renderer2D::Renderer2D() : creationIndex_(++g_renderers) {}

std::shared_ptr<Sprite> Sprite::makeSolid(const std::string& name, int pw, int ph, float ppu, Color c) {
    auto s = std::make_shared<Sprite>();
    s->name_ = name;
    s->pw_ = pw;
    s->ph_ = ph;
    s->ppu_ = ppu;
    s->solid_ = true;
    s->solidColor_ = c;
    return s;
}

std::shared_ptr<Sprite> Sprite::make(const std::string& name, const std::string& file, int pw, int ph, float ppu, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    s->name_ = name;
    s->file_ = file;
    s->pw_ = pw;
    s->ph_ = ph;
    s->ppu_ = ppu;
    s->pivot_ = pivot;
    return s;
}

Bounds2D SpriteRenderer::bounds() const { return {}; }
void SpriteRenderer::localRect(Vec2& min, Vec2& sz) const {
    min = {};
    sz = {};
}
void SpriteRenderer::draw(DrawContext&) const {}

}  // namespace eng
