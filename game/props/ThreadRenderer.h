#pragma once
// Threads and lines: a line through a list of points (ThreadRenderer), a press that lifts every
// thread in front of the carried item's layer (ThreadHandler), and a two-point line from a fixed
// start to a moving end (LineDraw).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"

class ThreadRenderer : public eng::Component {
public:
    std::vector<eng::Ref<eng::Transform>> arrayOfThreadPoints;

private:
    eng::Ref<eng::LineRenderer> myThreadRenderer;
    int length = 0;

public:
    eng::LineRenderer* line();
    void start() override;
    void update() override;
};

class ThreadHandler : public eng::Component {
public:
    void onMouseDown() override;
};

class LineDraw : public eng::Component {
public:
    eng::Ref<eng::LineRenderer> line;
    eng::Ref<eng::Transform> StartingPoint;
    eng::Ref<eng::Transform> EndingPoint;

    void start() override;
    void update() override;
};
