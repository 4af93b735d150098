/*
 * Each line copies the positions of scene transforms into its LineRenderer every frame, so it
 * follows them as they move. Both start() methods set the number of positions first and then call
 * update(), so the line is in place at once.
 */
#include "game/props/ThreadRenderer.h"

#include "engine/core/Registry.h"
#include "game/core/GameManager.h"

namespace {
const char* const kThreadTag = "Thread";
}

// ---------------- ThreadRenderer ----------------

eng::LineRenderer* ThreadRenderer::line() {
    if (!myThreadRenderer) myThreadRenderer = getComponent<eng::LineRenderer>();
    return myThreadRenderer.get();
}

void ThreadRenderer::start() {
    length = int(arrayOfThreadPoints.size());
    if (eng::LineRenderer* l = line()) l->setPositionCount(length);
    update();
}

void ThreadRenderer::update() {
    eng::LineRenderer* l = line();
    if (!l) return;
    // The list may change length while running. A point that is gone keeps its index, and the line
    // stays at the last position set for it.
    if (l->positionCount() != int(arrayOfThreadPoints.size())) l->setPositionCount(int(arrayOfThreadPoints.size()));
    for (size_t i = 0; i < arrayOfThreadPoints.size(); ++i)
        if (eng::Transform* t = arrayOfThreadPoints[i].get()) l->setPosition(int(i), t->position());
}

// ---------------- ThreadHandler ----------------

void ThreadHandler::onMouseDown() {
    // The layer stays changed after the release.
    const std::string layer(GameNames::DragSortingLayer);
    for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag(kThreadTag))
        if (auto* l = g->getComponent<eng::LineRenderer>()) l->sortingLayerName = layer;
}

// ---------------- LineDraw ----------------

void LineDraw::start() {
    eng::LineRenderer* l = line.get();
    if (!l) return;
    // update() writes index 1, so at least two positions must exist; a larger count is kept. Index
    // 0 is written here alone, so a start that moves later is not followed.
    if (l->positionCount() < 2) l->setPositionCount(2);
    if (eng::Transform* s = StartingPoint.get()) l->setPosition(0, s->position());
    update();
}

void LineDraw::update() {
    eng::LineRenderer* l = line.get();
    eng::Transform* e = EndingPoint.get();
    if (l && e) l->setPosition(1, e->position());
}

ENG_COMPONENT(ThreadRenderer, "ThreadRenderer", [](auto& t) {
    t.field("arrayOfThreadPoints", &ThreadRenderer::arrayOfThreadPoints);
});
ENG_COMPONENT(ThreadHandler, "ThreadHandler", [](auto& t) {});
ENG_COMPONENT(LineDraw, "LineDraw", [](auto& t) {
    t.field("line", &LineDraw::line);
    t.field("StartingPoint", &LineDraw::StartingPoint);
    t.field("EndingPoint", &LineDraw::EndingPoint);
});
