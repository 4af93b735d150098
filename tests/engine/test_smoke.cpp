/*
 * Checks that an engine can step one frame with an active object.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

TEST(Smoke, EngineRunsAFrame) {
    eng::Engine e;
    auto* g = eng::GameObject::create("A");
    e.step(1.f / 60);
    EXPECT_TRUE(g->activeInHierarchy());
}
