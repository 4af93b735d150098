/*
 * Turns a press into a message by name, offered to every component on the target; a press that
 * nothing answers leaves only a debug line.
 */
#include "game/shell/MyButton.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

void MyButton::onMouseDown() {
    eng::GameObject* target = targetObject.get();
    if (!target || methodName.empty()) return;
    bool answered = false;
    for (eng::Component* c : target->getComponents<eng::Component>()) {
        if (parameterInt == -1) {
            // The call stands before "|| answered", so short-circuiting can't skip later
            // components once one has answered.
            answered = c->callInvokable(methodName) || answered;
        } else if (auto* r = dynamic_cast<IntMessageReceiver*>(c)) {
            answered = r->ReceiveMessage(methodName, parameterInt) || answered;
        }
    }
    if (!answered) eng::Log::debug("MyButton \"" + gameObject().name + "\": nothing on \"" + target->name + "\" answers to \"" + methodName + "\"");
}

ENG_COMPONENT(MyButton, "MyButton", [](auto& t) {
    t.field("targetObject", &MyButton::targetObject);
    t.field("methodName", &MyButton::methodName);
    t.field("parameterInt", &MyButton::parameterInt);
});
