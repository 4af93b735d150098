#pragma once
// The picture: a window or an off-screen target, one per process. Off-screen (headless runs, tests,
// screenshots) SDL's software renderer draws onto a surface, no display needed. A window draws with
// its own renderer: the accelerated one where there is one (textures uploaded once per picture),
// else SDL's software renderer on the window; SDL_RENDER_DRIVER=software asks for that one. Both
// paths make the same draw calls through one back end, and a test holds their pictures together.
//
// A window draws only when the frame would show something new (renderFrameIfChanged): the frame's
// draws are recorded first and their fingerprint compared with the frame on screen's. A hidden or
// minimised window draws nothing.
//
// A frame is drawn as: the whole output black, then the game view (the largest rectangle of the
// game's aspect centred in the output: black bars when the window's aspect differs) cleared with
// the main camera's background colour, the world's renderers through Camera::main() in drawing
// order, then the screen passes (user-interface canvases) in their order.
//
// Screen::width()/height() are the game view's size in output pixels; positions given to Input
// are screen pixels of that view from its lower-left corner.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/services/Screen.h"

namespace eng {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
};

class Graphics {
public:
    // Off-screen target of w x h pixels; the game view fills it unless setDesignSize says otherwise.
    static bool openOffscreen(int w, int h, std::string& error);
    // A resizable window of w x h pixels (the game's size). Its renderer may still be in the
    // making when this returns (scenes can load meanwhile); anything that draws waits for it.
    static bool openWindow(int w, int h, const std::string& title, std::string& error);
    // Waits for what openWindow left in the making; false, with why, when the window has no
    // renderer after all.
    static bool finishOpening(std::string& error);
    static void close();
    static bool isOpen();
    static bool windowed();

    // The game's size: its aspect is kept inside the output.
    static void setDesignSize(int w, int h);
    // Output size in pixels and the game view inside it (from the output's top-left corner).
    static int outputWidth();
    static int outputHeight();
    static Rect gameView();

    // Draws one frame (and shows it in the window), changed or not. Nothing while the window is hidden.
    static void renderFrame();
    // Draws and shows a frame only when it differs from the one on screen (or the window's contents
    // were lost); true when it drew.
    static bool renderFrameIfChanged();
    // The next renderFrameIfChanged draws whatever it finds.
    static void requestRedraw();
    // Frames drawn since the output was opened.
    static long framesDrawn();
    // Window only: waits up to `ms` milliseconds for an input or window event.
    static void waitForEvent(int ms);
    // Which renderer draws, and whether it is an accelerated one.
    static std::string rendererName();
    static bool accelerated();
    // Writes the last frame as PNG. False with an error naming the file.
    static bool saveScreenshot(const std::string& path, std::string& error);
    // A pixel of the last frame, in output pixels from the top-left corner (as in the PNG). Outside:
    // all zero.
    static Rgba8 readPixel(int x, int y);
    // The whole frame as a child sees it, row by row from the top-left corner: the off-screen
    // picture, or in a window a frame drawn by the window's renderer and read back.
    static bool readFrame(std::vector<Rgba8>& out, int& w, int& h);
    // Output pixel (top-left origin) -> screen pixel of the game view (lower-left origin), clamped
    // to the view.
    static Vec2 outputToScreen(Vec2 outputPx);

    // Window only: turns window events into Input (left button -> touch 0, Escape/Backspace -> back
    // key, F11 -> fullscreen). False once the window was asked to close.
    static bool pumpEvents();
    static void toggleFullscreen();

    // Passes drawn after the world, in screen pixels from the lower-left corner of the game view,
    // lower order first (the UI module adds its canvases here).
    using ScreenPass = std::function<void(DrawContext&)>;
    static void addScreenPass(int order, ScreenPass pass);

    // Back-end statistics (tests, benchmarks).
    static int texturesCached();
    static long rasterisations();
    static long clearsSkipped();
    // Largest side of one texture before pictures are cut into tiles (0: the renderer's limit).
    static void setTileLimit(int px);
};

}  // namespace eng
