#pragma once
// The two loading screens and the small components that start scene changes.
//
//   "Loading"      Loading: the bar fills at 0.2 per second, then build index SceneToLoad loads.
//                  The only way in is Loading::LoadingScene(index).
//   "LoadingMenu"  LoadingMenuScene: two timed halves of 2 s each, then the scene named sceneName.
//                  Callers set sceneName and load "LoadingMenu" in one step (LoadingMenuScene::Go).
//   LoadNextScene  a button that goes through "Loading" to its build index.
//   BackButtonScript  the back key loads goToSceneName, once.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/PlayState.h"

class Loading : public eng::Component {
public:
    eng::Ref<eng::GameObject> LoadingText;
    eng::Ref<eng::GameObject> LoadingAdText;
    eng::Ref<eng::Image> Bar;

    // Process-wide, kept across scene loads for the life of the application.
    static PlayValue<int> SceneToLoad;
    static PlayValue<bool> LoadingAd;
    static PlayValue<int> CounterforDisplayAds;

    // Goes to the index loading screen, which then loads `sceneNumber`. An index that is not in
    // the build list is reported and nothing changes.
    static void LoadingScene(int sceneNumber);

    void start() override;
    void update() override;
    bool filling() const { return isLoading; }

private:
    bool isLoading = false;
    float fill_ = 0;  // the bar's fill, also when the scene has no bar
};

class LoadingMenuScene : public eng::Component {
public:
    eng::Ref<eng::Image> fillBar;
    eng::Ref<eng::Image> loadingAd;
    std::shared_ptr<eng::Sprite> AdImage;

    // The scene to load once the bar is full; set by the caller just before it loads "LoadingMenu".
    static PlayValue<std::string> sceneName;

    // Sets sceneName and loads "LoadingMenu" (a name not in the build list is reported and
    // nothing changes).
    static void Go(const std::string& target);

    void start() override;

private:
    void showAdPicture();
    float fill_ = 0;  // the bar's fill, also when the scene has no bar
};

class LoadNextScene : public eng::Component {
public:
    int SceneToLoad = 1;
    // When set, the scene's build index is looked up when the button first runs, so the button
    // keeps its target when rooms are added to the build list.
    std::string sceneName;
    void start() override;

private:
    void clickMe();
    eng::Ref<eng::Button> myButton;
};

class BackButtonScript : public eng::Component {
public:
    std::string goToSceneName;
    void update() override;
    bool started() const { return stop; }

private:
    bool stop = false;
    std::shared_ptr<eng::AsyncLoad> load_;
};
