// The browser build's app icons, drawn from the game's own title art with the SVG renderer the
// game uses (SDL2_image): the title's background filling a square, its play button in the middle.
//   make-icon BACKGROUND.svg BUTTON.svg SIZE OUT.png
// The button takes 60% of the side, inside the circle a round ("maskable") icon keeps.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace {
SDL_Surface* loadSvg(const char* path, int w, int h) {
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make-icon BACKGROUND.svg BUTTON.svg SIZE OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    if (size < 16 || size > 2048) {
        std::fprintf(stderr, "make-icon: size %s is not 16 to 2048\n", argv[3]);
        return 2;
    }
    if (SDL_Init(0) != 0) return 1;
    // The background is wider than high: made at the icon's height, its middle square kept.
    const int bgW = size * 16 / 9;
    SDL_Surface* bg = loadSvg(argv[1], bgW, size);
    const int button = size * 6 / 10;
    SDL_Surface* btn = loadSvg(argv[2], button, button);
    if (!bg || !btn) {
        std::fprintf(stderr, "make-icon: cannot draw %s or %s: %s\n", argv[1], argv[2], SDL_GetError());
        return 1;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Rect from{(bg->w - size) / 2, 0, size, size};
    SDL_SetSurfaceBlendMode(bg, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(bg, &from, out, nullptr);
    SDL_Rect at{(size - btn->w) / 2, (size - btn->h) / 2, btn->w, btn->h};
    SDL_SetSurfaceBlendMode(btn, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(btn, nullptr, out, &at);
    if (IMG_SavePNG(out, argv[4]) != 0) {
        std::fprintf(stderr, "make-icon: cannot write %s: %s\n", argv[4], SDL_GetError());
        return 1;
    }
    SDL_FreeSurface(out);
    SDL_FreeSurface(btn);
    SDL_FreeSurface(bg);
    SDL_Quit();
    return 0;
}
