#pragma once
// Keeps a panel inside the screen's safe area: sets its RectTransform's anchors to the safe area
// as fractions of the screen (lower-left (x/W, y/H), upper-right ((x+w)/W, (y+h)/H)) when it wakes
// and whenever the safe area or the screen size changes. The panel should be a direct child of
// its canvas with no size delta and no anchored position, so its rectangle is the anchor box.
#include "engine/core/Component.h"
#include "engine/services/Screen.h"

namespace eng {

class SafeArea : public Component {
public:
    void awake() override;
    void update() override;
    // Applies the screen's present safe area now.
    void apply();

private:
    Rect applied_{};
    int screenW_ = 0, screenH_ = 0;
};

}  // namespace eng
