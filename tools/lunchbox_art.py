"""Pictures of the lunch-box mode: every food, the lunch boxes, plates, trays, stickers and buttons.

Each food is drawn in a 100 x 100 box in the style of the rooms: bold dark outlines, bright flat
colours, soft white highlights. `food(name)` gives the inner SVG markup; `svg(...)` wraps it.
"""

O = "#3b2a4a"  # the outline colour of every picture in the game
SW = 5


def svg(w, h, body, vb=None):
    vb = vb or f"0 0 {w} {h}"
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n{body}\n</svg>\n'


def shine(cx, cy, rx, ry, rot=-25, op=0.6):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" transform="rotate({rot} {cx} {cy})" fill="#ffffff" opacity="{op}"/>'


def p(d, fill, sw=SW, extra=""):
    return f'<path d="{d}" fill="{fill}" stroke="{O}" stroke-width="{sw}" stroke-linejoin="round" stroke-linecap="round" {extra}/>'


def c(cx, cy, r, fill, sw=SW):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{O}" stroke-width="{sw}"/>'


def e(cx, cy, rx, ry, fill, sw=SW, rot=0):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{fill}" stroke="{O}" stroke-width="{sw}" transform="rotate({rot} {cx} {cy})"/>'


def r(x, y, w, h, rx, fill, sw=SW, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" stroke="{O}" stroke-width="{sw}" {extra}/>'


def line(d, col, w):
    return f'<path d="{d}" fill="none" stroke="{col}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"/>'


# ---------------------------------------------------------------- foods

def sushi():
    return (e(50, 70, 38, 14, "#2f3d2f") + r(12, 30, 76, 40, 16, "#2f4f3a") +
            e(50, 32, 38, 14, "#ffffff") + e(50, 32, 22, 8, "#ff8a5c", 4) +
            line("M36 30 Q50 26 64 30", "#ffd1bd", 3) + shine(30, 48, 4, 10, 0, 0.35))


def pasta():
    bowl = p("M8 46 L92 46 Q88 88 50 90 Q12 88 8 46 Z", "#5bc0eb")
    noodles = ""
    for i, x in enumerate(range(18, 86, 10)):
        noodles += line(f"M{x} 46 Q{x+6} {26+(i%3)*4} {x+12} 40", "#f7c948", 7)
    return (noodles + line("M20 40 Q40 22 60 34 T84 36", O, 2.5) + e(64, 30, 7, 6, "#e94f37", 4) + bowl +
            line("M18 58 Q30 70 46 74", "#ffffff", 4))


def noodle():
    box = p("M18 34 L82 34 L74 92 L26 92 Z", "#ffffff")
    return (line("M34 34 L22 6", "#c98b4a", 6) + line("M44 34 L40 4", "#c98b4a", 6) +
            line("M28 34 Q40 16 52 30 Q62 14 74 32", "#f2c14e", 8) + box +
            p("M30 50 L70 50 L67 70 L33 70 Z", "#e94f37", 4) + c(50, 60, 5, "#ffffff", 3))


def fries():
    sticks = ""
    for x, h, a in ((24, 18, -8), (34, 8, -3), (44, 14, 2), (54, 4, 0), (64, 12, 5), (74, 20, 9)):
        sticks += r(x - 5, h, 11, 60, 4, "#ffd23f", 4, f'transform="rotate({a} {x} 70)"')
    box = p("M14 44 L86 44 L76 94 L24 94 Z", "#e94f37")
    return sticks + box + c(50, 68, 10, "#ffd23f", 4) + shine(28, 60, 3, 10, 10, 0.5)


def egg():
    white = p("M50 10 C80 8 96 30 88 56 C84 82 58 94 36 86 C10 80 4 52 14 32 C20 18 34 10 50 10 Z", "#ffffff")
    return white + c(52, 50, 18, "#ffb627") + shine(45, 43, 5, 7, -30, 0.8)


def drumstick():
    return (p("M58 56 L80 78", "none", 14) + line("M58 56 L80 78", "#fff4e0", 8) +
            c(84, 76, 7, "#fff4e0", 4) + c(78, 86, 7, "#fff4e0", 4) +
            p("M18 22 C34 4 66 14 68 38 C70 60 48 70 30 64 C12 58 4 40 18 22 Z", "#d9822b") +
            line("M24 30 C30 22 42 20 50 24", "#f2b263", 5))


def lemon():
    return (p("M10 50 C10 26 34 14 50 14 C66 14 90 26 90 50 C90 74 66 86 50 86 C34 86 10 74 10 50 Z", "#ffe44d") +
            c(8, 50, 4, "#ffe44d", 4) + c(92, 50, 4, "#ffe44d", 4) + shine(34, 34, 6, 12, -40, 0.7) +
            p("M50 14 Q58 4 68 6 Q62 14 50 14 Z", "#6cc24a", 3))


def croissant():
    return (p("M8 64 C14 30 44 18 50 18 C56 18 86 30 92 64 C80 58 70 60 62 66 L50 40 L38 66 C30 60 20 58 8 64 Z", "#e8a33d") +
            line("M30 34 L40 60", O, 3) + line("M70 34 L60 60", O, 3) + line("M50 22 L50 40", O, 3) +
            shine(40, 28, 4, 9, -50, 0.6))


def bottle(col, cap="#ffffff", label="#ffffff"):
    return (r(38, 4, 24, 16, 5, cap) + p("M34 20 L66 20 L74 40 L74 90 Q74 96 68 96 L32 96 Q26 96 26 90 L26 40 Z", col) +
            r(32, 50, 36, 26, 6, label, 4) + c(50, 63, 7, col, 3) + shine(34, 44, 3, 12, 0, 0.5))


def banana():
    return (p("M78 14 L84 4 L92 8 L86 18 Z", "#a8783c", 4) +
            p("M84 16 C92 50 70 90 20 86 Q10 84 14 76 C50 78 72 54 74 18 Z", "#ffd23f") +
            line("M24 78 C54 74 70 54 76 28", "#fff3b0", 4) + c(16, 80, 3, "#6b4a2a", 0))


def cherries():
    return (line("M30 60 Q40 30 60 10", O, 5) + line("M70 64 Q66 34 60 10", O, 5) +
            p("M60 10 Q76 2 86 12 Q72 20 60 10 Z", "#6cc24a", 3) +
            c(30, 70, 18, "#e0223b") + c(70, 72, 18, "#e0223b") + shine(24, 64, 4, 6, 0, 0.8) + shine(64, 66, 4, 6, 0, 0.8))


def orange():
    return (c(50, 54, 38, "#ff9f1c") + p("M50 16 Q60 4 72 8 Q64 18 50 16 Z", "#6cc24a", 4) +
            shine(36, 40, 7, 13, -35, 0.6) + c(60, 68, 2, "#e07a00", 0) + c(68, 56, 2, "#e07a00", 0))


def watermelon():
    return (p("M6 30 L94 30 Q90 92 50 92 Q10 92 6 30 Z", "#49a942") + p("M14 30 L86 30 Q82 82 50 82 Q18 82 14 30 Z", "#ff5a6e", 0) +
            line("M6 30 L94 30", O, SW) + "".join(c(x, y, 3.5, "#3b2a4a", 0) for x, y in ((30, 46), (50, 56), (70, 46), (40, 66), (60, 66))) +
            line("M14 34 Q16 60 40 76", "#ffffff", 3))


def kiwi():
    seeds = "".join(f'<ellipse cx="{50+22*__import__("math").cos(a/6*3.14159)}" cy="{50+22*__import__("math").sin(a/6*3.14159)}" rx="2.2" ry="4" fill="{O}" transform="rotate({a*30+90} {50+22*__import__("math").cos(a/6*3.14159)} {50+22*__import__("math").sin(a/6*3.14159)})"/>' for a in range(12))
    return c(50, 50, 42, "#8d6e3f") + c(50, 50, 34, "#8bc34a", 0) + c(50, 50, 12, "#f4f1c1", 0) + seeds + shine(32, 30, 5, 9, -40, 0.5)


def blueberries():
    out = ""
    for x, y in ((32, 62), (66, 62), (50, 34)):
        out += c(x, y, 20, "#4a5fd1") + f'<path d="M{x-5} {y-6} l5 4 l5 -4" fill="none" stroke="{O}" stroke-width="3"/>' + shine(x - 8, y - 4, 3, 5, 0, 0.7)
    return out


def sweetlime():
    return (c(50, 52, 38, "#9ccc3c") + p("M50 14 Q60 4 72 8 Q64 18 50 14 Z", "#3f8f2f", 4) + shine(36, 38, 7, 13, -35, 0.6) +
            c(62, 66, 2, "#6a9a20", 0))


def lime_slice():
    spokes = "".join(line(f"M50 52 L{50+30*__import__('math').cos(a*3.14159/4)} {52+30*__import__('math').sin(a*3.14159/4)}", "#e9f7c1", 3) for a in range(8))
    return c(50, 52, 40, "#7cb342") + c(50, 52, 32, "#d4f08c", 0) + spokes + c(50, 52, 4, "#e9f7c1", 0)


def strawberry():
    seeds = "".join(f'<ellipse cx="{x}" cy="{y}" rx="2" ry="3" fill="#ffe98a"/>' for x, y in ((36, 44), (52, 40), (66, 46), (42, 60), (58, 60), (50, 76)))
    return (p("M14 36 C14 22 86 22 86 36 C86 62 62 92 50 92 C38 92 14 62 14 36 Z", "#f03a47") + seeds +
            p("M30 28 L40 16 L50 26 L60 14 L70 28 Q50 36 30 28 Z", "#5cb85c", 4) + shine(28, 44, 4, 8, 10, 0.6))


def apple(col="#ef4b4b", dark="#c93535"):
    return (line("M50 28 C50 20 51 14 55 8", O, 9) + line("M50 28 C50 20 51 14 55 8", "#8a5a3c", 4) +
            p("M50 26 C40 17 12 18 12 46 C12 70 30 92 42 90 C46 89 48 88 50 88 C52 88 54 89 58 90 C70 92 88 70 88 46 C88 18 60 17 50 26 Z", col) +
            shine(28, 44, 5, 10, 20, 0.7) + p("M56 18 C62 6 76 4 84 9 C76 20 66 22 56 18 Z", "#6cc24a", 4))


def grapes():
    out = line("M50 20 L54 6", O, 6) + p("M54 10 Q70 0 82 10 Q66 20 54 10 Z", "#6cc24a", 4)
    for x, y in ((36, 30), (52, 28), (68, 30), (30, 46), (46, 46), (62, 46), (76, 46), (38, 62), (54, 62), (70, 62), (46, 78), (62, 78), (54, 92)):
        out += c(x, y - 4, 9, "#8e44ad", 4)
    return out + shine(32, 40, 2, 4, 0, 0.7)


def sandwich():
    return (p("M8 82 L50 12 L92 82 Z", "#f5d08a") + p("M16 78 L50 22 L84 78 Z", "#fff3d6", 0) +
            line("M12 70 Q30 62 50 70 T88 70", "#6cc24a", 8) + line("M14 78 L86 78", "#ff6b6b", 6) +
            p("M8 82 L50 12 L92 82 Z", "none"))


def boiled_egg():
    return (p("M50 8 C74 8 88 44 88 62 C88 82 72 94 50 94 C28 94 12 82 12 62 C12 44 26 8 50 8 Z", "#ffffff") +
            c(50, 62, 18, "#ffc93c") + shine(32, 34, 5, 10, 20, 0.8))


def broccoli():
    return (p("M40 56 L36 94 L64 94 L60 56 Z", "#9ccc65") +
            c(28, 44, 18, "#2e9d4a") + c(50, 28, 20, "#2e9d4a") + c(72, 44, 18, "#2e9d4a") + c(50, 52, 18, "#2e9d4a") +
            shine(44, 22, 4, 6, 0, 0.4))


def milk():
    return (p("M26 30 L50 8 L74 30 Z", "#e3f2fd") + r(26, 30, 48, 64, 4, "#ffffff") + r(26, 48, 48, 26, 0, "#42a5f5", 4) +
            c(50, 61, 7, "#ffffff", 3) + r(44, 2, 12, 8, 3, "#e94f37", 3) + shine(34, 40, 3, 8, 0, 0.5))


def cashew():
    return p("M26 20 C6 40 14 82 48 88 C72 92 90 78 86 64 C82 54 70 58 62 64 C48 70 34 56 40 36 C44 24 34 12 26 20 Z", "#f3d9a4") + shine(28, 40, 3, 9, 20, 0.6)


def walnut():
    return (e(50, 52, 38, 32, "#b07a44") + line("M50 20 L50 84", O, 4) +
            line("M24 40 Q34 34 40 44 Q34 52 26 60", "#7a4f28", 4) + line("M76 40 Q66 34 60 44 Q66 52 74 60", "#7a4f28", 4))


def peanut():
    return (p("M50 8 C70 8 74 28 66 40 C60 48 60 52 66 60 C76 74 70 94 50 94 C30 94 24 74 34 60 C40 52 40 48 34 40 C26 28 30 8 50 8 Z", "#e0b36a") +
            line("M42 22 L58 30 M42 70 L58 78", "#b8873f", 3))


def almond():
    return (p("M50 6 C74 26 82 56 70 80 C62 94 38 94 30 80 C18 56 26 26 50 6 Z", "#c98b5a") +
            line("M50 20 Q44 50 50 84", "#a96e40", 3) + shine(40, 40, 3, 10, 10, 0.5))


def skewer():
    return (line("M6 92 L94 8", "#c98b4a", 6) + c(28, 72, 13, "#8d4a2a") + r(36, 44, 24, 20, 6, "#6cc24a", 4, 'transform="rotate(-45 48 54)"') +
            c(66, 34, 13, "#8d4a2a") + c(84, 18, 8, "#e94f37", 4))


def dip(col):
    return (e(50, 50, 40, 14, col) + p("M10 50 Q12 86 50 88 Q88 86 90 50 Q70 62 50 62 Q30 62 10 50 Z", "#ffffff") +
            line("M22 72 Q34 80 48 80", "#dfe6f0", 4))


def laddoo():
    dots = "".join(c(x, y, 2.5, "#e08b1a", 0) for x, y in ((36, 40), (56, 34), (66, 54), (44, 60), (54, 72), (32, 62)))
    return c(50, 54, 38, "#ffb347") + dots + shine(34, 36, 6, 10, -35, 0.6)


def samosa():
    return (p("M10 84 L50 10 L90 84 Q50 94 10 84 Z", "#e8b04a") + line("M50 10 L50 88", "#c98b2a", 4) +
            line("M18 80 Q34 84 50 86", "#f7d68a", 4) + shine(36, 50, 3, 12, 25, 0.5))


def chips():
    return (p("M20 10 L80 10 L88 92 L12 92 Z", "#ff7043") + r(28, 34, 44, 34, 10, "#ffee58", 4) +
            e(50, 51, 12, 9, "#f9a825", 3) + line("M20 14 L80 14", "#ffffff", 4))


def burger():
    return (p("M12 52 C12 20 88 20 88 52 Z", "#f2a541") + "".join(c(x, y, 2.5, "#fff3c4", 0) for x, y in ((34, 36), (50, 30), (66, 36))) +
            line("M10 58 Q30 50 50 58 T90 58", "#6cc24a", 9) + r(12, 60, 76, 12, 6, "#7b3f1d", 4) +
            p("M14 72 L86 72 L80 78 L20 78 Z", "#ffd23f", 3) + r(12, 78, 76, 14, 7, "#f2a541", 4))


def can(col, band="#ffffff"):
    return (r(24, 8, 52, 86, 10, col) + r(24, 36, 52, 26, 0, band, 4) + c(50, 49, 8, col, 3) +
            line("M30 12 L70 12", "#dfe6f0", 5) + shine(32, 70, 3, 12, 0, 0.5))


def donut(icing="#ff7eb6"):
    spr = "".join(r(x, y, 8, 3, 1.5, col, 0, f'transform="rotate({a} {x} {y})"') for x, y, a, col in
                  ((28, 36, 30, "#ffee58"), (60, 28, -20, "#4fc3f7"), (72, 52, 60, "#ffffff"), (36, 66, -40, "#81c784"), (58, 72, 10, "#ffee58")))
    return (c(50, 52, 42, "#e0a060") + p("M14 48 C12 20 88 20 86 48 C88 64 72 76 50 76 C28 76 12 64 14 48 Z", icing) + spr +
            c(50, 50, 12, "#fef6e4") + shine(30, 36, 4, 8, -40, 0.6))


def juice_box():
    return (line("M64 18 L70 2 L80 2", O, 5) + r(22, 18, 56, 76, 6, "#ff9f1c") + r(28, 40, 44, 34, 8, "#ffffff", 4) +
            c(50, 57, 10, "#ff9f1c", 3) + p("M46 50 Q50 44 54 50", "none", 3) + shine(30, 30, 3, 8, 0, 0.5))


def salad_piece():
    return (p("M10 60 C10 30 30 14 50 20 C70 14 92 30 90 60 C70 70 30 70 10 60 Z", "#7ed957") + line("M50 24 L50 60", "#4e9a34", 4) +
            c(36, 70, 14, "#ff5a5f") + c(64, 70, 14, "#ff5a5f") + c(36, 70, 5, "#ffd0d0", 0) + c(64, 70, 5, "#ffd0d0", 0))


def patty():
    return (e(50, 56, 42, 26, "#8d4a2a") + line("M22 50 L36 46 M46 58 L60 54 M64 44 L78 42", "#6b3318", 4) +
            shine(34, 44, 4, 10, -70, 0.35))


def shawarma():
    return (p("M30 92 L20 28 Q50 12 80 28 L70 92 Z", "#f7e1b5") + p("M20 28 Q50 12 80 28 Q70 8 50 8 Q30 8 20 28 Z", "#c65d2e") +
            c(40, 20, 5, "#6cc24a", 3) + c(60, 18, 5, "#ff5a5f", 3) + line("M26 50 L74 44 M28 68 L72 62", "#e3c48e", 4))


def cookie():
    chips_ = "".join(c(x, y, 5, "#5d3a1a", 0) for x, y in ((34, 36), (60, 32), (66, 58), (40, 62), (52, 48), (30, 52)))
    return c(50, 50, 42, "#e3a857") + chips_ + shine(30, 30, 4, 8, -40, 0.5)


def cake_slice():
    return (p("M8 80 L92 80 L92 50 L8 34 Z", "#fff1d6") + p("M8 34 L92 50 L92 40 L8 22 Z", "#ff7eb6") +
            line("M8 56 L92 66", "#ff7eb6", 5) + c(34, 22, 8, "#e0223b", 4) + line("M36 14 Q40 6 46 4", O, 3))


def cupcake():
    return (p("M20 52 L80 52 L70 94 L30 94 Z", "#4fc3f7") + line("M36 56 L40 90 M50 56 L50 90 M64 56 L60 90", "#2a9fd6", 3) +
            p("M14 54 C8 34 30 22 40 26 C44 10 70 10 72 26 C88 24 94 44 86 54 Z", "#ff9ed2") + c(56, 12, 7, "#e0223b", 4) +
            shine(30, 38, 3, 7, -40, 0.6))


def macaron(col="#b39ddb"):
    return (r(10, 16, 80, 30, 15, col) + r(14, 44, 72, 12, 6, "#fff8e1", 4) + r(10, 54, 80, 30, 15, col) +
            shine(30, 26, 3, 8, -70, 0.6))


def marshmallow():
    return (r(18, 22, 64, 58, 18, "#ffd6e7") + e(50, 26, 32, 9, "#fff0f6", 4) + shine(30, 50, 3, 12, 0, 0.6))


def candy():
    return (p("M4 30 L28 42 L28 58 L4 70 Z", "#ffd23f") + p("M96 30 L72 42 L72 58 L96 70 Z", "#ffd23f") +
            c(50, 50, 26, "#ff4f9a") + line("M34 40 Q50 30 66 42", "#ffffff", 4) + line("M32 58 Q50 70 68 58", "#ffffff", 4))


def gummy_bear(col="#ff5a5f"):
    return (c(32, 18, 9, col) + c(68, 18, 9, col) + c(50, 30, 20, col) + e(50, 68, 26, 26, col) +
            c(26, 58, 8, col) + c(74, 58, 8, col) + c(34, 90, 9, col) + c(66, 90, 9, col) +
            c(43, 28, 2.5, O, 0) + c(57, 28, 2.5, O, 0) + shine(40, 62, 4, 9, -10, 0.5))


def lollipop():
    return (line("M50 60 L50 98", "#ffffff", 9) + line("M50 60 L50 98", O, 2) + c(50, 36, 32, "#ff6ec7") +
            p("M50 36 m-20 0 a20 20 0 1 1 20 20 a12 12 0 1 1 -12 -12 a5 5 0 1 1 5 5", "none", 5, 'stroke="#ffffff"') +
            shine(34, 22, 4, 8, -40, 0.6))


def chocolate():
    out = r(14, 10, 72, 82, 8, "#7b4a2a")
    for x in (20, 50):
        for y in (16, 42, 68):
            out += r(x, y, 24, 20, 4, "#8d5a36", 3)
    return p("M14 60 L86 52 L86 84 Q86 92 78 92 L22 92 Q14 92 14 84 Z", "#e94f37") + out[:0] + out + p("M14 62 L86 54 L86 84 Q86 92 78 92 L22 92 Q14 92 14 84 Z", "#ffd23f")


def pizza():
    pep = "".join(c(x, y, 7, "#e0223b", 3) for x, y in ((50, 40), (38, 62), (62, 62)))
    return (p("M10 16 Q50 0 90 16 L50 96 Z", "#ffd23f") + p("M8 18 Q50 2 92 18 L88 26 Q50 10 12 26 Z", "#e8a33d") + pep +
            c(56, 78, 3, "#6cc24a", 0) + c(44, 46, 3, "#6cc24a", 0))


def eclair():
    return (r(8, 36, 84, 34, 17, "#e8b04a") + p("M12 46 Q14 34 30 34 L70 34 Q86 34 88 46 Q70 52 50 48 Q30 52 12 46 Z", "#6b3a1f") +
            line("M30 40 L36 40 M52 40 L58 40", "#ffffff", 3))


FOODS = {
    "sushi": sushi, "pasta": pasta, "noodle": noodle, "fries": fries, "egg": egg, "drumstick": drumstick,
    "lemon": lemon, "croissant": croissant, "ketchup": lambda: bottle("#e0223b"),
    "banana": banana, "cherries": cherries, "orange": orange, "watermelon": watermelon, "kiwi": kiwi,
    "blueberries": blueberries, "sweetlime": sweetlime, "strawberry": strawberry, "apple": apple, "grapes": grapes,
    "sandwich": sandwich, "boiled_egg": boiled_egg, "broccoli": broccoli, "milk": milk, "cashew": cashew,
    "walnut": walnut, "peanut": peanut, "almond": almond, "green_apple": lambda: apple("#8bd346", "#5fa82a"),
    "skewer": skewer, "dip_red": lambda: dip("#e0223b"), "dip_green": lambda: dip("#6cc24a"), "dip_yellow": lambda: dip("#ffd23f"),
    "dip_white": lambda: dip("#fffbe6"), "laddoo": laddoo, "samosa": samosa, "chips": chips,
    "burger": burger, "soda_blue": lambda: can("#2f6fde"), "soda_red": lambda: can("#e0223b"), "lime_slice": lime_slice,
    "donut": donut, "donut_choc": lambda: donut("#7b4a2a"), "juice": juice_box, "salad": salad_piece, "patty": patty,
    "shawarma": shawarma, "cookie": cookie, "cake": cake_slice, "cupcake": cupcake, "macaron": macaron,
    "macaron_green": lambda: macaron("#a5d6a7"), "marshmallow": marshmallow, "candy": candy, "gummy": gummy_bear,
    "gummy_green": lambda: gummy_bear("#7ed957"), "lollipop": lollipop, "chocolate": chocolate, "pizza": pizza,
    "eclair": eclair, "mustard": lambda: bottle("#ffd23f"),
}


def food(name):
    return FOODS[name]()


# ---------------------------------------------------------------- lunch boxes, wells, holders

BOX_COLOURS = ["#ff8fab", "#5bc0eb", "#9bde7e", "#ffb347", "#c39bd3", "#ffd23f", "#4dd0e1", "#ff7b7b", "#66d9a8", "#7986cb", "#f48fb1"]


# How a compartment is shaped for its food: (width factor, height factor, round).
ROUND = {"orange", "kiwi", "sweetlime", "lime_slice", "donut", "donut_choc", "cookie", "laddoo", "lemon", "egg",
         "blueberries", "cherries", "apple", "green_apple", "candy", "patty", "walnut", "marshmallow"}
WIDE = {"banana", "eclair", "skewer", "croissant", "watermelon", "sushi", "macaron"}
TALL = {"ketchup", "mustard", "milk", "juice", "soda_blue", "soda_red", "fries", "lollipop", "noodle", "peanut", "almond",
        "shawarma", "cupcake", "chocolate", "boiled_egg"}


def well_shape(f):
    if f in WIDE:
        return 1.0, 0.78, False
    if f in TALL:
        return 0.8, 1.0, False
    return 1.0, 1.0, f in ROUND


def well_rect(x, y, w, h, f):
    """The well's rectangle (x, y, w, h, corner radius) inside a cell of w x h centred at x, y."""
    fw, fh, rnd_ = well_shape(f)
    ww, hh = w * fw, h * fh
    return x - ww / 2, y - hh / 2, ww, hh, (min(ww, hh) / 2 if rnd_ else min(ww, hh) * 0.28)


def lunchbox(wpx, hpx, colour, wells):
    """A box seen from above; `wells` are (x, y, w, h, food) in pixels from its top-left corner."""
    body = r(6, 6, wpx - 12, hpx - 12, 40, colour, 8)
    body += r(24, 24, wpx - 48, hpx - 48, 28, "#ffffff", 5, 'opacity="0.95"')
    for x, y, w, h, f in wells:
        wx, wy, ww, wh, wr = well_rect(x, y, w, h, f)
        body += r(wx, wy, ww, wh, wr, "#f1ebf8", 4)
        body += f'<g transform="translate({x - w * 0.4} {y - h * 0.4}) scale({w * 0.8 / 100} {h * 0.8 / 100})" opacity="0.18">{food(f)}</g>'
    body += line(f"M40 16 L{wpx * 0.4} 16", "#ffffff", 6)
    return svg(wpx, hpx, body)


def outline(wpx, hpx, f):
    """The glowing outline a compartment shows while its piece is held."""
    wx, wy, ww, wh, wr = well_rect(wpx / 2, hpx / 2, wpx - 8, hpx - 8, f)
    body = r(wx, wy, ww, wh, wr, "#fff6a8", 0, 'opacity="0.55"')
    body += f'<rect x="{wx+1}" y="{wy+1}" width="{ww-2}" height="{wh-2}" rx="{wr}" fill="none" stroke="#ff9f1c" stroke-width="7" stroke-dasharray="16 10"/>'
    body += f'<g transform="translate({wpx * 0.12} {hpx * 0.12}) scale({wpx * 0.76 / 100} {hpx * 0.76 / 100})" opacity="0.45">{food(f)}</g>'
    return svg(wpx, hpx, body)


def lid(wpx, hpx, colour):
    body = r(6, 6, wpx - 12, hpx - 12, 40, colour, 8)
    body += r(30, 30, wpx - 60, hpx - 60, 26, "none", 5, 'opacity="0.5" stroke-dasharray="2 0"')
    body += r(wpx / 2 - 60, 14, 120, 26, 13, "#ffffff", 5)
    body += shine(80, 50, 14, 40, -60, 0.35)
    return svg(wpx, hpx, body)


def plate(colour="#ff9f43"):
    body = (e(130, 70, 60, 12, "#d9d0ea") + e(130, 52, 124, 34, "#ffffff") + e(130, 52, 100, 24, "none", 5) +
            f'<ellipse cx="130" cy="52" rx="112" ry="29" fill="none" stroke="{colour}" stroke-width="6"/>' +
            line("M50 40 Q70 32 96 30", "#ffffff", 5))
    return svg(260, 90, body)


def tray(colour, rim):
    body = (r(6, 20, 1188, 200, 60, rim, 8) + r(36, 44, 1128, 150, 44, colour, 6) +
            line("M80 60 L400 60", "#ffffff", 8) + r(530, 196, 140, 22, 11, O, 0))
    return svg(1200, 240, body)


# ---------------------------------------------------------------- stickers, buttons, scenery

def star(col="#ffd23f"):
    return svg(160, 160, p("M80 10 L100 58 L152 60 L112 92 L126 146 L80 116 L34 146 L48 92 L8 60 L60 58 Z", col, 7) + shine(64, 56, 8, 16, -30, 0.7))


def heart(col="#ff4f9a"):
    return svg(160, 160, p("M80 146 C20 104 6 70 14 46 C24 16 64 14 80 44 C96 14 136 16 146 46 C154 70 140 104 80 146 Z", col, 7) + shine(44, 52, 10, 18, -30, 0.7))


def rainbow():
    cols = ["#ff5a5f", "#ffb347", "#ffe44d", "#7ed957", "#5bc0eb", "#9b6ad6"]
    body = ""
    for i, col in enumerate(cols):
        rad = 70 - i * 9
        body += f'<path d="M{80-rad} 110 A{rad} {rad} 0 0 1 {80+rad} 110" fill="none" stroke="{col}" stroke-width="10"/>'
    body += f'<path d="M10 110 A70 70 0 0 1 150 110" fill="none" stroke="{O}" stroke-width="3"/>'
    body += c(22, 118, 16, "#ffffff", 6) + c(138, 118, 16, "#ffffff", 6)
    return svg(160, 160, body)


def smiley():
    return svg(160, 160, c(80, 80, 70, "#ffe44d", 7) + c(56, 66, 9, O, 0) + c(104, 66, 9, O, 0) +
               line("M46 96 Q80 130 114 96", O, 8) + c(40, 96, 10, "#ff9fb5", 0) + c(120, 96, 10, "#ff9fb5", 0))


def round_button(col, icon):
    return svg(200, 200, c(100, 100, 92, col, 8) + c(100, 100, 76, "none", 0) + shine(64, 56, 16, 28, -40, 0.45) + icon)


def next_button():
    return round_button("#6cc24a", p("M76 56 L140 100 L76 144 Z", "#ffffff", 7))


def levels_button():
    """The way back to the level selection: four little tiles on an orange button."""
    tiles = "".join(r(56 + (i % 2) * 48, 56 + (i // 2) * 48, 40, 40, 10, "#ffffff", 6) for i in range(4))
    return round_button("#ff9f1c", tiles)


def well_fill(wpx, hpx, f, colour):
    """A compartment of the tray level's box once its tray's food is in: the well in the tray's colour."""
    wx, wy, ww, wh, wr = well_rect(wpx / 2, hpx / 2, wpx - 8, hpx - 8, f)
    body = r(wx, wy, ww, wh, wr, colour, 6)
    body += shine(wx + ww * 0.28, wy + wh * 0.22, ww * 0.12, wh * 0.07, -30, 0.5)
    return svg(wpx, hpx, body)


def sticker_slot():
    return svg(180, 180, r(8, 8, 164, 164, 36, "#ffffff", 7) + r(20, 20, 140, 140, 28, "#fff3c4", 0))


def hand():
    return svg(120, 140, p("M44 130 L40 76 L24 62 Q16 52 26 46 L48 60 L48 16 Q48 4 60 4 Q72 4 72 16 L72 56 L96 60 Q110 64 108 80 L104 112 Q100 130 84 130 Z", "#ffd7b5", 6) +
               line("M72 56 L72 70 M86 60 L86 72", O, 4))


def tray_button(col):
    return svg(140, 140, c(70, 70, 62, col, 7) + p("M40 62 L100 62 L92 92 L48 92 Z", "#ffffff", 5) + line("M52 52 L88 52", "#ffffff", 8) + shine(46, 40, 10, 18, -40, 0.45))


def check_entry(f):
    return svg(120, 120, r(6, 6, 108, 108, 24, "#ffffff", 6) + f'<g transform="translate(16 16) scale(0.88)">{food(f)}</g>')


def level_scene_bg():
    """The kitchen behind the levels: a sunny striped wall, a window and a wooden table top. The
    picture reaches beyond a 16:9 screen on every side: wide phones see wall and table to their
    edges, and a 4:3 tablet or an upright phone (which see the whole width, so more above and
    below) more of both: wall up to the top of an upright 9:16 screen, table down to its bottom,
    and the strip kept for the banner below the layout on every screen."""
    w, h, x0, y0 = 2600, 3600, 400, 1300  # (x0, y0): where the 16:9 middle starts; 9:16 fits too
    body = f'<rect width="{w}" height="{h}" fill="#fff1c9"/>'
    for x in range(0, w, 120):
        body += f'<rect x="{x}" y="0" width="60" height="{h}" fill="#ffe6a8"/>'
    body += f'<g transform="translate({x0} {y0})">'
    body += r(80, 120, 260, 220, 24, "#bfe6ff", 10) + line("M210 126 L210 334 M86 230 L334 230", O, 8)
    body += c(150, 180, 26, "#fff6a8", 0)
    body += r(1460, 120, 260, 220, 24, "#bfe6ff", 10) + line("M1590 126 L1590 334 M1466 230 L1714 230", O, 8)
    body += '</g>'
    top = y0 + 640
    body += r(-20, top, w + 40, h - top + 20, 0, "#d98e4a", 10) + r(-20, top, w + 40, 40, 0, "#b86f33", 8)
    for y in range(top + 120, h, 120):
        body += line(f"M0 {y} L{w} {y}", "#c47a3a", 6)
    return svg(w, h, body)


def selection_bg():
    # As wide as the level scene's picture, for the same reason.
    w, h, x0 = 2400, 1000, 300
    body = f'<rect width="{w}" height="{h}" fill="#bfe6ff"/>'
    for i, (x, y) in enumerate(((200, 140), (1500, 110), (900, 70))):
        body += e(x0 + x, y, 120, 44, "#ffffff", 0) + e(x0 + x + 70, y - 20, 70, 40, "#ffffff", 0)
    body += p(f"M-20 760 Q{x0 + 450} 660 {x0 + 900} 740 T{x0 + 1800} 720 T{w + 20} 730 L{w + 20} {h + 20} L-20 {h + 20} Z", "#8fd46a", 10)
    body += c(x0 + 1640, 880, 30, "#ff8fab", 5) + c(x0 + 160, 900, 24, "#ffd23f", 5)
    return svg(w, h, body)


def thumb(colour, foods):
    """A level button's picture: that level's lunch box with three of its foods."""
    body = r(8, 30, 224, 150, 34, colour, 8) + r(26, 48, 188, 114, 22, "#ffffff", 5)
    for i, f in enumerate(foods[:3]):
        body += f'<g transform="translate({34 + i * 60} {70}) scale(0.56)">{food(f)}</g>'
    return svg(240, 200, body)
