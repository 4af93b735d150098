#pragma once
// A touch button on a world object: a press on its own collider sends the message `methodName` to
// every component of `targetObject` that answers to it, with `parameterInt` unless that is -1.
//   without an argument: components that registered the name (Component::registerInvokable)
//   with an argument:    components that implement IntMessageReceiver
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class IntMessageReceiver {
public:
    virtual ~IntMessageReceiver() = default;
    // True when the component answers to `name`.
    virtual bool ReceiveMessage(const std::string& name, int value) = 0;
};

class MyButton : public eng::Component {
public:
    eng::Ref<eng::GameObject> targetObject;
    std::string methodName;
    int parameterInt = -1;

    void onMouseDown() override;
};
