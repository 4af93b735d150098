// Stand-ins so the physics module links and tests before the renderer module lands.
// TEMPORARY: remove on merge (the renderer module defines these).
#include <memory>

#include "engine/render/SpriteRenderer.h"

namespace eng {

namespace {
uint64_t g_nextRendererIndex = 1;
}

Renderer2D::Renderer2D() : creationIndex_(g_nextRendererIndex++) {}

Bounds2D SpriteRenderer::bounds() const { return {}; }

void SpriteRenderer::localRect(Vec2& min, Vec2& sz) const {
    if (!sprite) {
        min = {};
        sz = {};
        return;
    }
    Vec2 s = drawMode == SpriteDrawMode::Simple ? sprite->size() : size;
    Vec2 pv = sprite->pivot();
    sz = s;
    min = {-pv.x * s.x, -pv.y * s.y};
}

void SpriteRenderer::draw(DrawContext&) const {}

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

}  // namespace eng
