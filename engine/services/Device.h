#pragma once
// Device services. On a desktop they act visibly or log; tests read what was asked of them.
//   vibrate        a short camera shake through the handler the camera side installs (default: logs "vibrate")
//   store page     the address of an application's store page, decided by platform (storePageAddress)
//   openURL        kept in openedUrls() and logged; handed to the opener when one is set (the window
//                  build sets desktopOpener(): http(s) and market addresses go to the desktop's URL
//                  opener as one argument of a program, never through a shell; others are only logged)
//   quit           sets a flag the executable reads to end its loop
//   keep awake     a flag (the window build keeps the screen saver off while it is set)
//   identifier     the application identifier (store page addresses), "com.pretendplay.game"
//   reachability   whether the internet can be reached (--online / --offline; tests set it)
// Screen size and safe area are in Screen.h.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Device {
public:
    static void vibrate();
    // Null puts the default back.
    static void setVibrateHandler(std::function<void()> handler);
    static int vibrationCount();

    // The store's page of an application, as this platform opens it: the store app's own
    // "market://details?id=ID" on Android, the store's web page
    // "https://play.google.com/store/apps/details?id=ID" elsewhere (a desktop has no store app).
    // Another platform layer (a browser build) may put its own maker in; null puts the default back.
    static std::string storePageAddress(const std::string& applicationId);
    static void setStorePageMaker(std::function<std::string(const std::string& applicationId)> maker);

    static void openURL(const std::string& url);
    static const std::vector<std::string>& openedUrls();
    // What openURL hands addresses to after recording them; null: nothing opens.
    static void setUrlOpener(std::function<void(const std::string&)> opener);
    // An address the desktop may open: http://, https:// or market://, no spaces or control characters.
    static bool isOpenableAddress(const std::string& url);
    // Opens an openable address with xdg-open (fork and exec, the address one argument, its own
    // output kept off the game's); logs others. An open that fails is logged once, when it ends.
    static void desktopOpener(const std::string& url);
    // Reaps finished openers and logs the failed ones (at the end of every frame).
    static void collectOpeners();
    static size_t openersRunning();

    static void quit();
    // The platform layer calls this when the game goes to the background (the phone's home key, a
    // call, the window minimised): a game in the background may be killed without another word,
    // so the stored settings are written at once.
    static void enteredBackground();
    static bool quitRequested();

    static void setKeepScreenAwake(bool on);
    static bool keepScreenAwake();

    static std::string applicationIdentifier();
    static void setApplicationIdentifier(const std::string& id);

    static bool internetReachable();
    static void setInternetReachable(bool on);

    // Back to the start-up state: default handler, nothing recorded, online, default identifier.
    static void reset();
    // What was asked of the device (the state dump's "device").
    static nlohmann::json toJson();
};

}  // namespace eng
