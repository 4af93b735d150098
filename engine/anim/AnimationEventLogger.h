#pragma once
// Writes a debug log line for animation events, so a scene can show (and a test can check) that a
// clip's events fire without any game code:
//
//   {"type": "AnimationEventLogger", "functions": ["OnSpin"]}
//
// Each name in `functions` becomes a method of this component; a clip event (or an invoke) calling
// it writes "animation event NAME on OBJECT" (OBJECT is the object's name). Put it on the object
// that carries the Animator: events reach the animated object's components.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class AnimationEventLogger : public Component {
public:
    std::vector<std::string> functions;

    // Adds a name at run time (names set in `functions` after the component woke are not seen).
    void listen(const std::string& function);

    void awake() override;

private:
    void registerName(const std::string& function);
};

}  // namespace eng
