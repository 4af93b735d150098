#!/bin/sh
# Renders every sprite in content/sprites with SDL2_image (the same SVG rasteriser the game uses)
# and builds a contact sheet, so new or edited art can be looked at before it goes in.
#
#   tools/preview_sprites.sh [output-dir]      (default: /tmp/sprite_preview)
#
# Needs gcc, pkg-config and the SDL2/SDL2_image dev packages; the sheet needs ImageMagick's montage.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/sprite_preview}
mkdir -p "$out/png"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/render.c" <<'C'
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
    int bad = 0;
    SDL_Init(0);
    for (int i = 2; i < argc; ++i) {
        SDL_Surface* s = IMG_Load(argv[i]);
        if (!s) { fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError()); bad = 1; continue; }
        const char* base = strrchr(argv[i], '/');
        base = base ? base + 1 : argv[i];
        char path[4096];
        snprintf(path, sizeof path, "%s/%.*s.png", argv[1], (int)strlen(base) - 4, base);
        printf("%-18s %5d x %-5d\n", base, s->w, s->h);
        if (IMG_SavePNG(s, path) != 0) { fprintf(stderr, "%s: %s\n", path, IMG_GetError()); bad = 1; }
        SDL_FreeSurface(s);
    }
    SDL_Quit();
    return bad;
}
C
gcc "$work/render.c" -o "$work/render" $(pkg-config --cflags --libs SDL2_image sdl2)
"$work/render" "$out/png" "$here"/content/sprites/*.svg

if command -v montage >/dev/null 2>&1; then
    font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    fontarg=""
    [ -f "$font" ] && fontarg="-font $font"
    small=$(ls "$out"/png/*.png | grep -v -e '/home_bg.png$' -e '/start_bg.png$')
    # shellcheck disable=SC2086
    montage -background '#cfd8e0' $fontarg -pointsize 14 -label '%t' $small \
        -geometry '380x260>+10+10' -tile 6x "$out/sheet.png"
    echo "contact sheet: $out/sheet.png (backgrounds are in $out/png)"
else
    echo "montage not found: PNGs are in $out/png"
fi
