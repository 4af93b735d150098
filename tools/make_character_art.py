#!/usr/bin/env python3
"""Writes the characters' pictures, their clothes, their animation clips, their voice recipes and
their templates.

Every character is drawn in layers on one canvas (so the layers line up without offsets): legs
(standing and sitting), the upper body with the head, one layer per dress and per pair of shoes,
and two arms on small canvases of their own that turn about the shoulder. Dress and shoe number i
is the same colour for every character, so a piece of clothing of colour i dresses anyone.

    tools/make_character_art.py
    # writes content/sprites/characters, content/animations/characters, content/sounds (voice_*),
    # content/templates/characters

Run it again after changing a character here; the output is committed.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPR = os.path.join(ROOT, "content", "sprites", "characters")
ANI = os.path.join(ROOT, "content", "animations", "characters")
SND = os.path.join(ROOT, "content", "sounds")
TPL = os.path.join(ROOT, "content", "templates", "characters")
INK = "#3b2a4a"
W5 = 'stroke="%s" stroke-width="5"' % INK
W4 = 'stroke="%s" stroke-width="4"' % INK
W3 = 'stroke="%s" stroke-width="3"' % INK

# Outfit colours by index: (main, shade, light).
DRESS = [("#ef4b4b", "#c73636", "#ff9a9a"), ("#ffd23f", "#e0aa14", "#fff1a8"),
         ("#4aa3e8", "#2f7fc4", "#a9dcff"), ("#5cc96b", "#3a9e4a", "#b6f0bd")]
SHOES = [("#ff7eb6", "#d9588f", "#ffc2dc"), ("#3f6fd8", "#2b4fa3", "#a6c3ff"),
         ("#b5651d", "#8a4a12", "#e3a56a"), ("#2fb3a0", "#1f8576", "#9fe8dc")]

# Pixels per world unit of the characters' pictures.
PPU = 130

# Sitting hips stand this far above the feet, whoever sits: one seat point height fits everyone.
SIT_HIP = 30

CHARACTERS = {
    # Two children, a grown-up and a puppy.
    "mia": dict(kind="girl", W=140, H=200, head=(70, 54, 38), torso=92, hip=138, foot=196, shoulder=(26, 100),
                leg=(15, 20), arm=46, dress=0, shoes=0, skin="#c98a5e", skin_l="#e6b48a", hair="#3b2418", hair_l="#6b4430",
                cheek="#ff8fa3"),
    "leo": dict(kind="boy", W=140, H=200, head=(70, 54, 38), torso=92, hip=138, foot=196, shoulder=(26, 100),
                leg=(15, 20), arm=46, dress=3, shoes=1, skin="#ffd9b8", skin_l="#fff0e0", hair="#e0702a", hair_l="#ffa55e",
                cheek="#ff8fa3"),
    "nana": dict(kind="woman", W=150, H=260, head=(75, 50, 34), torso=86, hip=166, foot=254, shoulder=(30, 96),
                 leg=(16, 22), arm=70, dress=1, shoes=2, skin="#8d5a3b", skin_l="#b07a55", hair="#e8e4f0", hair_l="#ffffff",
                 cheek="#ff8fa3"),
    "pip": dict(kind="dog", W=140, H=150, head=(70, 50, 40), torso=84, hip=124, foot=146, shoulder=(30, 96),
                leg=(18, 22), arm=34, dress=2, shoes=3, skin="#e0a86e", skin_l="#f7dcb4", hair="#8a5a32", hair_l="#b07a4a",
                cheek="#ff8fa3"),
}


def svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s</svg>\n'
            % (w, h, w, h, body))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def pivot_json(path, pivot):
    write(path, json.dumps({"pixelsPerUnit": PPU, "pivot": pivot}) + "\n")


# ---------------- layers ----------------

def legs(c, sitting):
    cx, (dx, lw) = c["W"] / 2, c["leg"]
    top = c["foot"] - SIT_HIP if sitting else c["hip"] - 8
    bottom = c["foot"] - 8
    out = []
    for x in (cx - dx, cx + dx):
        out.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" %s/>'
                   % (x - lw / 2, top, lw, bottom - top, lw / 2, c["skin"], W4))
        if sitting:  # knees towards the viewer
            out.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" %s/>'
                       % (x, top + 4, lw * 0.62, lw * 0.5, c["skin_l"], W4))
    return "\n".join(out) + "\n"


def face(c):
    hx, hy, r = c["head"]
    o = []
    e = r * 0.36
    o.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (hx - e, hy + 2, r * 0.11, INK))
    o.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (hx + e, hy + 2, r * 0.11, INK))
    o.append('<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (hx - e + 1.5, hy, r * 0.04))
    o.append('<circle cx="%g" cy="%g" r="%g" fill="#ffffff"/>' % (hx + e + 1.5, hy, r * 0.04))
    o.append('<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="0.6"/>' % (hx - r * 0.58, hy + r * 0.3, r * 0.14, c["cheek"]))
    o.append('<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="0.6"/>' % (hx + r * 0.58, hy + r * 0.3, r * 0.14, c["cheek"]))
    o.append('<path d="M%g %g Q%g %g %g %g" fill="none" %s stroke-linecap="round"/>'
             % (hx - r * 0.25, hy + r * 0.34, hx, hy + r * 0.6, hx + r * 0.25, hy + r * 0.34, W3))
    return o


def face_blink(c):
    """Closed eyes over the open ones: lids of skin with a soft curve of lashes."""
    hx, hy, r = c["head"]
    e = r * 0.36
    o = []
    for s in (-1, 1):
        x = hx + s * e
        o.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (x, hy + 1, r * 0.16, c["skin"]))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" %s stroke-linecap="round"/>'
                 % (x - r * 0.13, hy + 1, x, hy + r * 0.12, x + r * 0.13, hy + 1, W3))
    return "\n".join(o) + "\n"


def face_happy(c):
    """The pleased face: eyes squeezed into happy arcs and a wide open smile."""
    hx, hy, r = c["head"]
    e = r * 0.36
    o = []
    for s in (-1, 1):
        x = hx + s * e
        o.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (x, hy + 1, r * 0.16, c["skin"]))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" %s stroke-linecap="round"/>'
                 % (x - r * 0.14, hy + 4, x, hy - r * 0.14, x + r * 0.14, hy + 4, W3))
    my = hy + r * (0.5 if c["kind"] == "dog" else 0.32)
    if c["kind"] != "dog":  # the dog's own mouth shows under its muzzle; a grin covers the plain one
        o.append('<path d="M%g %g Q%g %g %g %g Z" fill="%s" stroke="%s" stroke-width="2"/>'
                 % (hx - r * 0.3, my, hx, my, hx + r * 0.3, my, c["skin"], c["skin"]))
    o.append('<path d="M%g %g Q%g %g %g %g Z" fill="#e8738f" %s stroke-linejoin="round"/>'
             % (hx - r * 0.3, my, hx, my + r * 0.42, hx + r * 0.3, my, W3))
    o.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>'
             % (hx - r * 0.18, my + 3, hx, my + 6, hx + r * 0.18, my + 3))
    return "\n".join(o) + "\n"


def upper(c):
    hx, hy, r = c["head"]
    cx, W = c["W"] / 2, c["W"]
    sx = c["shoulder"][0]
    o = []
    k = c["kind"]
    if k == "dog":
        # floppy ears behind the head, round belly
        o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" transform="rotate(20 %g %g)" fill="%s" %s/>'
                 % (hx - r * 0.95, hy + 4, r * 0.32, r * 0.62, hx - r * 0.95, hy + 4, c["hair"], W5))
        o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" transform="rotate(-20 %g %g)" fill="%s" %s/>'
                 % (hx + r * 0.95, hy + 4, r * 0.32, r * 0.62, hx + r * 0.95, hy + 4, c["hair"], W5))
        o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" %s/>'
                 % (cx, (c["torso"] + c["hip"]) / 2 + 2, sx + 6, (c["hip"] - c["torso"]) / 2 + 8, c["skin"], W5))
        o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>'
                 % (cx, (c["torso"] + c["hip"]) / 2 + 6, sx - 6, (c["hip"] - c["torso"]) / 2 - 2, c["skin_l"]))
        o.append('<circle cx="%g" cy="%g" r="%g" fill="%s" %s/>' % (hx, hy, r, c["skin"], W5))
        o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (hx + r * 0.35, hy - r * 0.3, r * 0.32, r * 0.26, c["hair"]))
        o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" %s/>' % (hx, hy + r * 0.42, r * 0.45, r * 0.34, c["skin_l"], W3))
        o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (hx, hy + r * 0.28, r * 0.17, r * 0.12, INK))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="#e8738f" stroke-width="6" stroke-linecap="round"/>'
                 % (hx - 5, hy + r * 0.62, hx, hy + r * 0.78, hx + 5, hy + r * 0.62))
        eo = face(c)
        o += eo[:4]
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                 % (hx - r * 0.6, hy - r * 0.55, hx - r * 0.3, hy - r * 0.85, hx, hy - r * 0.9, c["skin_l"]))
        return "\n".join(o) + "\n"

    # neck and an undershirt, hidden by the outfits
    o.append('<rect x="%g" y="%g" width="%g" height="%g" rx="6" fill="%s" %s/>'
             % (hx - r * 0.22, hy + r * 0.7, r * 0.44, c["torso"] - hy - r * 0.6, c["skin"], W4))
    o.append('<rect x="%g" y="%g" width="%g" height="%g" rx="14" fill="#f4f0fa" %s/>'
             % (cx - sx, c["torso"], 2 * sx, c["hip"] - c["torso"] + 4, W5))
    # hair behind the head
    if k == "girl":
        for s in (-1, 1):
            o.append('<circle cx="%g" cy="%g" r="%g" fill="%s" %s/>' % (hx + s * r * 1.05, hy - r * 0.2, r * 0.38, c["hair"], W5))
    if k == "woman":
        o.append('<circle cx="%g" cy="%g" r="%g" fill="%s" %s/>' % (hx, hy - r * 1.02, r * 0.42, c["hair"], W5))
    o.append('<circle cx="%g" cy="%g" r="%g" fill="%s" %s/>' % (hx, hy, r, c["skin"], W5))
    # hair on top
    if k == "girl":
        o.append('<path d="M%g %g Q%g %g %g %g Q%g %g %g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                 % (hx - r, hy - 2, hx - r * 0.9, hy - r * 1.25, hx, hy - r * 1.05, hx + r * 0.9, hy - r * 1.25, hx + r, hy - 2,
                    c["hair"], W5))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
                 % (hx - r * 0.6, hy - r * 0.55, hx - r * 0.35, hy - r * 0.85, hx - r * 0.05, hy - r * 0.88, c["hair_l"]))
        for s in (-1, 1):  # ribbons
            o.append('<circle cx="%g" cy="%g" r="6" fill="#ffd23f" %s/>' % (hx + s * r * 0.9, hy - r * 0.5, W3))
    elif k == "boy":
        o.append('<path d="M%g %g Q%g %g %g %g Q%g %g %g %g L%g %g Q%g %g %g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                 % (hx - r, hy - 4, hx - r * 0.95, hy - r * 1.2, hx, hy - r * 1.12, hx + r * 0.95, hy - r * 1.2, hx + r, hy - 4,
                    hx + r * 0.6, hy - r * 0.55, hx, hy - r * 0.78, hx - r * 0.6, hy - r * 0.55, c["hair"], W5))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round"/>'
                 % (hx - r * 0.55, hy - r * 0.8, hx - r * 0.25, hy - r * 1.0, hx + r * 0.1, hy - r * 0.98, c["hair_l"]))
    elif k == "woman":
        o.append('<path d="M%g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                 % (hx - r * 1.02, hy + 4, hx - r, hy - r * 1.2, hx, hy - r * 1.0, hx + r, hy - r * 1.2, hx + r * 1.02, hy + 4,
                    hx, hy - r * 0.5, hx - r * 1.02, hy + 4, c["hair"], W5))
        # glasses
        e = r * 0.36
        for s in (-1, 1):
            o.append('<circle cx="%g" cy="%g" r="%g" fill="#ffffff" fill-opacity="0.35" %s/>' % (hx + s * e, hy + 2, r * 0.24, W3))
        o.append('<path d="M%g %g L%g %g" %s/>' % (hx - e + r * 0.24, hy + 2, hx + e - r * 0.24, hy + 2, W3))
    o += face(c)
    return "\n".join(o) + "\n"


def dress(c, i):
    main, shade, light = DRESS[i]
    cx, sx = c["W"] / 2, c["shoulder"][0]
    t, h = c["torso"], c["hip"]
    k = c["kind"]
    o = []
    if k == "dog":  # a knitted jumper over the belly
        o.append('<path d="M%g %g Q%g %g %g %g L%g %g Q%g %g %g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                 % (cx - sx - 4, t + 6, cx, t - 6, cx + sx + 4, t + 6, cx + sx + 2, h - 4, cx, h + 6, cx - sx - 2, h - 4, main, W5))
        for y in (t + 14, t + 26):
            o.append('<path d="M%g %g L%g %g" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % (cx - sx + 4, y, cx + sx - 4, y, light))
    elif k == "boy":  # a T-shirt and shorts
        o.append('<rect x="%g" y="%g" width="%g" height="%g" rx="10" fill="%s" %s/>' % (cx - sx - 6, h - 12, 2 * sx + 12, 30, shade, W5))
        o.append('<path d="M%g %g L%g %g" %s/>' % (cx, h, cx, h + 18, W3))
        o.append('<path d="M%g %g Q%g %g %g %g L%g %g L%g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                 % (cx - sx - 4, t + 4, cx, t - 6, cx + sx + 4, t + 4, cx + sx + 2, h - 4, cx - sx - 2, h - 4, main, W5))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" %s/>' % (cx - 10, t, cx, t + 10, cx + 10, t, W3))
        o.append('<circle cx="%g" cy="%g" r="7" fill="%s" %s/>' % (cx, (t + h) / 2, light, W3))
    else:  # a dress with a flared skirt
        flare = 22 if k == "girl" else 18
        skirt = h + (26 if k == "girl" else 44)
        o.append('<path d="M%g %g Q%g %g %g %g L%g %g L%g %g Q%g %g %g %g L%g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                 % (cx - sx, t + 4, cx, t - 6, cx + sx, t + 4, cx + sx - 2, h - 16, cx + sx + flare, skirt,
                    cx, skirt + 8, cx - sx - flare, skirt, cx - sx + 2, h - 16, main, W5))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                 % (cx - sx + 6, t + 12, cx - sx + 4, h - 20, cx - sx + 10, h - 26, light))
        o.append('<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="6"/>' % (cx - sx + 2, h - 16, cx, h - 10, cx + sx - 2, h - 16, shade))
        for dx in (-sx * 0.5, sx * 0.5):
            o.append('<circle cx="%g" cy="%g" r="4" fill="#ffffff"/>' % (cx + dx, skirt - 12))
    return "\n".join(o) + "\n"


def shoes(c, i):
    main, shade, light = SHOES[i]
    cx, (dx, lw) = c["W"] / 2, c["leg"]
    f = c["foot"]
    o = []
    for s in (-1, 1):
        x = cx + s * dx
        if c["kind"] == "dog":
            o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" %s/>' % (x, f - 9, lw * 0.75, 9, main, W4))
            o.append('<ellipse cx="%g" cy="%g" rx="%g" ry="3" fill="%s"/>' % (x - 3, f - 12, lw * 0.35, light))
            continue
        if i % 2 == 0:  # sneakers with a white sole
            o.append('<path d="M%g %g Q%g %g %g %g L%g %g Q%g %g %g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                     % (x - lw * 0.7, f - 4, x - lw * 0.7, f - 20, x, f - 20, x + lw * 0.9, f - 12, x + lw * 0.9, f - 2, x, f - 2,
                        main, W4))
            o.append('<rect x="%g" y="%g" width="%g" height="6" rx="3" fill="#ffffff" %s/>' % (x - lw * 0.75, f - 8, lw * 1.7, W3))
        else:  # boots
            o.append('<path d="M%g %g L%g %g Q%g %g %g %g L%g %g L%g %g Z" fill="%s" %s stroke-linejoin="round"/>'
                     % (x - lw * 0.6, f - 30, x + lw * 0.6, f - 30, x + lw * 1.0, f - 14, x + lw * 1.0, f - 3, x - lw * 0.7, f - 3,
                        x - lw * 0.7, f - 30, main, W4))
            o.append('<path d="M%g %g L%g %g" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % (x - lw * 0.3, f - 25, x - lw * 0.3, f - 12, light))
    return "\n".join(o) + "\n"


def arm(c):
    L, lw = c["arm"], c["leg"][1] - 4
    w, h = 40, L + 24
    cx = w / 2
    o = ['<rect x="%g" y="4" width="%g" height="%g" rx="%g" fill="%s" %s/>' % (cx - lw / 2, lw, L, lw / 2, c["skin"], W4),
         '<circle cx="%g" cy="%g" r="%g" fill="%s" %s/>' % (cx, L + 6, lw * 0.75, c["skin_l"] if c["kind"] == "dog" else c["skin"], W4)]
    return svg(w, h, "\n".join(o) + "\n"), (w, h)


# ---------------- clothing pieces on the rack ----------------

def piece_dress(i, folded):
    main, shade, light = DRESS[i]
    if folded:
        b = ('<rect x="8" y="16" width="84" height="44" rx="10" fill="%s" %s/>\n'
             '<path d="M8 34 L92 34" stroke="%s" stroke-width="5"/>\n'
             '<path d="M18 24 L52 24" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n'
             '<circle cx="50" cy="47" r="6" fill="#ffffff" %s/>\n' % (main, W5, shade, light, W3))
        return svg(100, 70, b)
    b = ('<path d="M36 8 Q50 18 64 8 L78 16 L70 36 L68 50 L92 108 Q50 120 8 108 L32 50 L30 36 L22 16 Z" fill="%s" %s stroke-linejoin="round"/>\n'
         '<path d="M32 52 Q50 60 68 52" fill="none" stroke="%s" stroke-width="6"/>\n'
         '<path d="M34 60 L22 100" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n'
         '<circle cx="40" cy="96" r="4" fill="#ffffff"/><circle cx="60" cy="96" r="4" fill="#ffffff"/>\n' % (main, W5, shade, light))
    return svg(100, 124, b)


def piece_shoes(i, folded):
    main, shade, light = SHOES[i]
    one = lambda x, y: ('<path d="M%g %g Q%g %g %g %g L%g %g Q%g %g %g %g Z" fill="%s" %s stroke-linejoin="round"/>\n'
                        '<rect x="%g" y="%g" width="40" height="7" rx="3" fill="#ffffff" %s/>\n'
                        % (x, y + 22, x, y, x + 18, y, x + 40, y + 10, x + 40, y + 24, x + 18, y + 24, main, W4, x - 1, y + 19, W3))
    if folded:  # the pair stacked
        return svg(80, 64, one(18, 8) + one(12, 30))
    return svg(110, 50, one(8, 12) + one(60, 12))


# ---------------- animation clips ----------------

def clip(tracks, length, loop, events=None):
    d = {"length": length, "loop": loop, "tracks": tracks}
    if events:
        d["events"] = events
    return json.dumps(d, indent=1) + "\n"


def write_clips(name, c):
    up = round((c["hip"] - c["foot"] + SIT_HIP) / float(PPU), 3)  # how far the upper body sinks when sitting
    legs_stand = {"path": "Legs", "property": "sprite", "keys": [[0, "characters/%s_legs" % name]]}
    upright = {"path": "", "property": "rotation", "keys": [[0, 0]]}
    idle = clip([legs_stand, upright,
                 {"path": "Upper", "property": "position", "keys": [[0, [0, 0]]]},
                 {"path": "Upper", "property": "scale", "keys": [[0, [1, 1]], [1, [1, 1.02]], [2, [1, 1]]]}],
                2, True, [{"time": 0, "function": "ResetMyAnimatorEventValues"}])
    # Sitting: whatever the hands hold comes in front of the lap.
    sit = clip([{"path": "Legs", "property": "sprite", "keys": [[0, "characters/%s_legs_sit" % name]]}, upright,
                {"path": "Upper", "property": "position", "keys": [[0, [0, up]]]},
                {"path": "Upper", "property": "scale", "keys": [[0, [1, 1]], [1.2, [1, 1.02]], [2.4, [1, 1]]]}],
               2.4, True, [{"time": 0, "function": "ChangeLeftHandSorting", "int": 1},
                           {"time": 0.05, "function": "ResetMyAnimatorEventValues"},
                           {"time": 0.1, "function": "ChangeRightHandSorting", "int": 1},
                           {"time": 0.15, "function": "ResetMyAnimatorEventValues"}])
    # Lying on a bed: on its back with the head towards the pillow (the feet on the bed's point),
    # breathing slowly.
    lie = clip([legs_stand, {"path": "", "property": "rotation", "keys": [[0, 90]]},
                {"path": "Upper", "property": "position", "keys": [[0, [0, 0]]]},
                {"path": "Upper", "property": "scale", "keys": [[0, [1, 1]], [1.6, [1.03, 1]], [3.2, [1, 1]]]}],
               3.2, True)
    write(os.path.join(ANI, name, "Idle.json"), idle)
    write(os.path.join(ANI, name, "Sit.json"), sit)
    write(os.path.join(ANI, name, "Lie.json"), lie)
    write(os.path.join(ANI, name + ".controller.json"),
          json.dumps({"clips": ["characters/%s/Idle" % name, "characters/%s/Sit" % name,
                                "characters/%s/Lie" % name]}) + "\n")


def write_arm_clips():
    # Each arm has its own animator: hanging and swaying, or holding (the arm comes up and the
    # point turns back so the held thing stays upright). Shared by every character.
    for side, sgn, hand in (("L", -1, "PlacingObjectForLeftHand"), ("R", 1, "PlacingObjectForRightHand")):
        point = hand + "/Point"
        rest = clip([{"path": "", "property": "rotation", "keys": [[0, 6 * sgn], [1, 10 * sgn], [2, 6 * sgn]]},
                     {"path": point, "property": "rotation", "keys": [[0, 0]]}], 2, True)
        # The arm waits for the held thing to arrive on its point (a quarter of a second), then
        # comes up and stays up.
        hold = clip([{"path": "", "property": "rotation",
                      "keys": [[0, 6 * sgn], [0.3, 6 * sgn], [0.6, 75 * sgn]]},
                     {"path": point, "property": "rotation",
                      "keys": [[0, -6 * sgn], [0.3, -6 * sgn], [0.6, -75 * sgn]]}], 0.6, False)
        write(os.path.join(ANI, "Arm%sRest.json" % side), rest)
        write(os.path.join(ANI, "Arm%sHold.json" % side), hold)
        write(os.path.join(ANI, "arm%s.controller.json" % side.lower()),
              json.dumps({"clips": ["characters/Arm%sRest" % side, "characters/Arm%sHold" % side]}) + "\n")


# ---------------- voices ----------------

# Three short lines each, sung rather than spoken: (start Hz, end Hz, seconds) per syllable.
VOICES = {
    "mia": (560, [[(1.0, 1.35, 0.12), (1.35, 1.1, 0.16)],            # "hi-i!"
                  [(1.0, 1.6, 0.22)],                                # "yay!"
                  [(1.2, 1.0, 0.1), (1.0, 1.0, 0.08), (1.1, 1.5, 0.14)]]),  # "la-la-la?"
    "leo": (440, [[(1.0, 1.3, 0.12), (1.3, 1.05, 0.16)],
                  [(0.9, 1.5, 0.2), (1.5, 1.5, 0.06)],
                  [(1.3, 0.9, 0.14), (0.9, 1.25, 0.16)]]),            # "wo-ow"
    "nana": (300, [[(1.0, 1.25, 0.14), (1.25, 1.0, 0.2)],
                   [(1.1, 0.95, 0.16), (1.2, 1.4, 0.16)],
                   [(1.0, 1.0, 0.1), (1.2, 1.2, 0.1), (1.4, 1.1, 0.18)]]),
    "pip": (620, [[(1.2, 0.75, 0.09)],                                 # "arf"
                  [(1.2, 0.75, 0.08), (1.25, 0.75, 0.09)],             # "arf arf"
                  [(0.9, 1.6, 0.28)]]),                                # a happy whine
}


def voice_recipe(base, syllables):
    parts, t = [], 0.0
    for a, b, d in syllables:
        f0, f1 = base * a, base * b
        parts.append({"wave": "triangle", "freq": round(f0, 1), "to": round(f1, 1), "at": round(t, 3), "dur": d,
                      "attack": 0.015, "release": 0.06, "gain": 0.32, "partials": [[1, 1], [2, 0.3], [3, 0.12]]})
        parts.append({"wave": "sine", "freq": round(f0 * 2.02, 1), "to": round(f1 * 2.02, 1), "at": round(t, 3), "dur": d,
                      "attack": 0.02, "release": 0.05, "gain": 0.08})
        t += d + 0.05
    return json.dumps({"parts": parts}, indent=1) + "\n"


# ---------------- templates ----------------

def template(name, c):
    N = name.capitalize()
    W, H = c["W"], c["H"]
    u = lambda v: round(v / float(PPU), 3)
    sx, sy = c["shoulder"]
    arm_len = c["arm"]

    def hand(side, label):
        return {"name": label, "position": [0, -u(arm_len - 2)],
                "components": [{"type": "BoxCollider2D", "size": [0.55, 0.55]},
                               {"type": "PlacingObjectData", "arrayOfPoints": ["%s/Upper/Arm%s/%s/Point" % (N, side, label)],
                                "UseAnimattorOfParent": True, "MyParent": "%s/Upper/Arm%s:Animator" % (N, side),
                                "clipToPlay": "characters/Arm%sHold" % side,
                                "objectForReference_SP": "%s/Upper/Arm%s" % (N, side),
                                "arrayOfObjectPlacedSounds": ["place"]}],
                "children": [{"name": "Point"}]}

    def arm_obj(side, label, x):
        return {"name": "Arm" + side, "position": [u(x), u(H - sy), 0], "rotation": -6 if side == "L" else 6,
                "components": [{"type": "SpriteRenderer", "sprite": "characters/%s_arm" % name, "sortingOrder": 4},
                               {"type": "Animator", "runtimeAnimatorController": "characters/arm%s" % side.lower()}],
                "children": [hand(side, label)]}

    dresses = [{"name": "Dress%d" % i, "active": i == c["dress"],
                "components": [{"type": "SpriteRenderer", "sprite": "characters/%s_dress%d" % (name, i), "sortingOrder": 3}]}
               for i in range(len(DRESS))]
    shoes_ = [{"name": "Shoes%d" % i, "active": i == c["shoes"],
               "components": [{"type": "SpriteRenderer", "sprite": "characters/%s_shoes%d" % (name, i), "sortingOrder": 1}]}
              for i in range(len(SHOES))]
    faces = [{"name": "Face" + k, "active": False,
              "components": [{"type": "SpriteRenderer", "sprite": "characters/%s_face_%s" % (name, k.lower()), "sortingOrder": 3}]}
             for k in ("Blink", "Happy")]
    root = {
        "name": N, "tag": "Character", "layer": "InteractableObject",
        "components": [
            {"type": "BoxCollider2D", "size": [u(W - 20), u(c["foot"] - 10)], "offset": [0, u((c["foot"] - 10) / 2 + (H - c["foot"]))]},
            {"type": "Animator", "runtimeAnimatorController": "characters/%s" % name},
            {"type": "CharacterManager", "AutoGetParts": True, "isAllowToDrag": False,
             "CharacterVoices": ["voice_%s_%d" % (name, i) for i in range(3)],
             "arrayOfDress": ["%s/Upper/Dress%d" % (N, i) for i in range(len(DRESS))],
             "arrayOfShoes": ["%s/Shoes%d" % (N, i) for i in range(len(SHOES))]},
            {"type": "CharacterLife", "blinkFace": "%s/Upper/FaceBlink" % N, "happyFace": "%s/Upper/FaceHappy" % N,
             "happyVoice": "voice_%s_happy" % name},
        ],
        "children": [{"name": "Legs", "components": [{"type": "SpriteRenderer", "sprite": "characters/%s_legs" % name, "sortingOrder": 0}]}]
        + shoes_ + [{"name": "Upper",
                     "components": [{"type": "SpriteRenderer", "sprite": "characters/%s_upper" % name, "sortingOrder": 2}],
                     "children": dresses + faces + [arm_obj("L", "PlacingObjectForLeftHand", W / 2 - sx - 2),
                                            arm_obj("R", "PlacingObjectForRightHand", W / 2 + sx + 2)]}],
    }
    # Arms' x in the template are relative to the pivot (the middle of the feet).
    for ch in root["children"][-1]["children"]:
        if ch["name"].startswith("Arm"):
            ch["position"][0] = round(ch["position"][0] - u(W / 2), 3)
    return ("// %s: made by tools/make_character_art.py\n" % N) + json.dumps(root, indent=1) + "\n"


def main():
    for name, c in CHARACTERS.items():
        W, H = c["W"], c["H"]
        pv = [0.5, 0.0]
        layers = {"legs": legs(c, False), "legs_sit": legs(c, True), "upper": upper(c),
                  "face_blink": face_blink(c), "face_happy": face_happy(c)}
        for i in range(len(DRESS)):
            layers["dress%d" % i] = dress(c, i)
        for i in range(len(SHOES)):
            layers["shoes%d" % i] = shoes(c, i)
        for k, body in layers.items():
            write(os.path.join(SPR, "%s_%s.svg" % (name, k)), svg(W, H, body))
            pivot_json(os.path.join(SPR, "%s_%s.json" % (name, k)), pv)
        a, (aw, ah) = arm(c)
        write(os.path.join(SPR, "%s_arm.svg" % name), a)
        pivot_json(os.path.join(SPR, "%s_arm.json" % name), [0.5, 1 - 8.0 / ah])
        write_clips(name, c)
        base, lines = VOICES[name]
        for i, syl in enumerate(lines):
            write(os.path.join(SND, "voice_%s_%d.json" % (name, i)), voice_recipe(base, syl))
        # said when it is seated: a bright "mm-hm!" a little higher than its other lines
        write(os.path.join(SND, "voice_%s_happy.json" % name),
              voice_recipe(base * 1.15, [(1.0, 1.1, 0.1), (1.2, 1.55, 0.16)]))
        write(os.path.join(TPL, name.capitalize() + ".json"), template(name, c))
    write_arm_clips()
    for i in range(len(DRESS)):
        write(os.path.join(SPR, "dress%d_folded.svg" % i), piece_dress(i, True))
        write(os.path.join(SPR, "dress%d_unfolded.svg" % i), piece_dress(i, False))
        write(os.path.join(SPR, "shoes%d_folded.svg" % i), piece_shoes(i, True))
        write(os.path.join(SPR, "shoes%d_unfolded.svg" % i), piece_shoes(i, False))


if __name__ == "__main__":
    main()
