#pragma once
// Keeps user-interface panels inside the screen's safe area (notches, rounded corners).
//   SafeAreaDetection  watches the safe area every frame and tells the panels when it changes.
//   SafeAreaPanel      sets its own rectangle's anchors to the safe area as fractions of the screen.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/services/Screen.h"
#include "engine/ui/RectTransform.h"

class SafeAreaDetection : public eng::Component {
public:
    template <class C>
    static void AddListener(C* owner, void (C::*method)(eng::Rect)) {
        OnSafeAreaChanged.add(owner, method);
    }
    template <class C>
    static void RemoveListener(C* owner, void (C::*method)(eng::Rect)) {
        OnSafeAreaChanged.remove(owner, method);
    }

    void awake() override;
    void update() override;

private:
    static eng::Event<eng::Rect> OnSafeAreaChanged;
    eng::Rect _safeArea{};
};

class SafeAreaPanel : public eng::Component {
public:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void RefreshPanel(eng::Rect safeArea);

private:
    eng::Ref<eng::RectTransform> panel_;
};
