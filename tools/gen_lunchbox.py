#!/usr/bin/env python3
"""Writes the lunch-box mode's content from one description of its levels:

  content/sprites/lunch/*.svg         every food, box, outline, plate, tray, sticker and button
  content/animations/lunch/*.json     the food's idle wiggle, the trays' open and close, the strip's pop
  content/scenes/Level1.json          the level scene: ten drag levels and the tray level
  content/scenes/SelectionScene.json  the level selection
  tests/tours/*.script                one headless tour per level, played by tests/app/test_lunch_tours.cpp
  tests/tours/lunch_tours.json        what each tour must leave behind (read by that test)

Run it from the repository root: python3 tools/gen_lunchbox.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import lunchbox_art as art  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPR = os.path.join(ROOT, "content/sprites/lunch")
ANIM = os.path.join(ROOT, "content/animations/lunch")

BOX_Y = 1.6          # world y of the lunch box centre
TABLE_Y = -3.35      # world y of the holders' parent
FOOD_SIZE = 1.1      # world size of a piece on its plate
TRAY_FOOD_SIZE = 1.35  # and on a tray
LID_OPEN_X = 18.0    # the lid waits off screen to the right
BANNER_CLEARANCE = 60  # canvas units kept free at the bottom for the banner advertisement

# ------------------------------------------------------------------ the levels
# A section: (operation comment, [group, ...]); a group: (list, working, itemType, food picture, count,
# holder index, container index, extra) where extra may name the pieces or compartments.
LEVELS = {
    1: dict(ctrl="FirstLevel", food="Drag_Level1", comp="Coll_Level1", holders="Plates", kind="plates3",
            grow={1: (2, 2, 1), 2: (2, 1.5, 2.5)},
            sections=[
                [("shushi_coll", "ShuShiColl", "ShuShi", "sushi", 1, 0, 0, {"names": ["Shushies"]}),
                 ("shushi_coll", "ShuShiColl", "Pasta", "pasta", 1, 1, 0, {"names": ["Pasta"]}),
                 ("shushi_coll", "ShuShiColl", "Noodle", "noodle", 1, 2, 0, {"names": ["Nodle"]})],
                [("Fries", "FriesColl", "Fries", "fries", 1, 0, 1, {}), ("Eggs", "EggColl", "Egg", "egg", 2, 1, 1, {}),
                 ("Chicken", "ChickenCol", "Chicken", "drumstick", 1, 2, 1, {})],
                [("Sauces", "SaucesCol", "Sauces", "ketchup", 1, 0, 2, {}),
                 ("Pasteries", "PasteriesCol", "Pasteries", "croissant", 2, 1, 2, {}),
                 ("Lemon", "LemonCol", "Lemon", "lemon", 1, 2, 2, {})]],
            boxscale={"Lemon": 1.2, "shushi_coll": 1.0}),
    2: dict(ctrl="Level2", food="Level2Drag", comp="Level2Coli", holders="Plates", kind="plates3",
            grow={1: (None, 1.5, 2.5), 2: (None, 1.5, 2.5), 3: (None, 1.5, None)},
            sections=[
                [("Bananas", "BananaCol", "Banana", "banana", 2, 0, 0, {}), ("Charries", "CherriesCol", "Cherries", "cherries", 1, 1, 0, {}),
                 ("Oranges", "OrangesCol", "Oranges", "orange", 1, 2, 0, {})],
                [("BlueBaries", "BlueBarriesCol", "BlueBarries", "blueberries", 1, 0, 1, {}),
                 ("WaterMaalon", "WatermalonCol", "Watermalon", "watermelon", 1, 1, 1, {}),
                 ("Kivi", "KiwiCol", "Kiwi", "kiwi", 2, 2, 1, {})],
                [("Strawberries", "StrawberryCol", "Strawberry", "strawberry", 1, 0, 2, {}),
                 ("Apples", "AppleCol", "Apple", "apple", 1, 1, 2, {}), ("Sweetlime", "SweetLimeCol", "SweetLime", "sweetlime", 1, 2, 2, {})],
                [("Grapes", "GrapesCol", "Grapes", "grapes", 1, 1, 3, {})]],
            boxscale={"Charries": 1.3, "Strawberries": 0.85, "Apples": 1.1}),
    3: dict(ctrl="Level3", food="Level3Drag", comp="Level3Coli", holders="Trays", kind="trays3", order=[0, 1, 2],
            sections=[
                [("Sandwitches", "SandwitchesCol", "Sandwitches", "sandwich", 2, 0, 2, {}),
                 ("Eggs", "EggsCol_L3", "Eggs_L3", "boiled_egg", 1, 0, 2, {}), ("Apple_3", "AppleCol_L3", "Apple_L3", "green_apple", 1, 0, 2, {})],
                [("Brocollies", "BrocolliesCol", "Brocollies", "broccoli", 1, 1, 2, {}), ("Peantes", "PeantesCol", "Peantes", "peanut", 1, 1, 2, {}),
                 ("Cachews", "CachewCols", "Cachews", "cashew", 1, 1, 2, {}), ("Walnutes", "WalnutesCol", "Walnutes", "walnut", 1, 1, 2, {}),
                 ("Almonds", "AlmondsCol", "Almonds", "almond", 1, 1, 2, {})],
                [("Milk", "MilkCol", "Milk", "milk", 1, 2, 2, {})]],
            boxscale={"Brocollies": 0.85}),
    4: dict(ctrl="Level4", food="Level4Drag", comp="Level4Coli", holders="Trays", kind="trays3", order=[0, 1, 2],
            sections=[
                [("Cips", "CipsCol_L4", "Cips_L4", "chips", 1, 0, 2, {}), ("Samosas", "SamosasCol_L4", "Samosas_L4", "samosa", 2, 0, 2, {})],
                [("BBQ_Stickes", "BBQ_StickesCol_L4", "BBQ_Stickes_L4", "skewer", 2, 1, 2, {}),
                 ("Sauce", "SauceCol_L4", "Sauce_L4", "dip_red", 1, 1, 2, {})],
                [("Laddos", "LaddosCol_L4", "Laddos_L4", "laddoo", 1, 2, 2, {})]]),
    5: dict(ctrl="Level5", food="Level5Drag", comp="Level5Coli", holders="Trays", kind="trays3", order=[0, 2, 1],
            sections=[
                [("Sandwitch_L5", "SandwitchCol_L5", "Sandwitch_L5", "sandwich", 1, 0, 2, {}),
                 ("ChickenLeg_L5", "ChickenLegCol_L5", "ChickenLeg_L5", "drumstick", 2, 0, 2, {})],
                [("Pepsi_L5", "PepsiCol_L5", "Pepsi_L5", "soda_blue", 1, 2, 2, {}),
                 ("Sauces_L5", "SaucesCol_L5", "Sauces_L5", "dip_red", 1, 2, 2, {"comps": ["Ketchup"]}),
                 ("Sauces_L5", "SaucesCol_L5", "Sauces_L5", "dip_white", 1, 2, 2, {"comps": ["Mayo"]})],
                [("Burger_L5", "BurgerCol_L5", "Burger_L5", "burger", 1, 1, 2, {}), ("Fries_L5", "FriesCol_L5", "Fries_L5", "fries", 1, 1, 2, {})]]),
    6: dict(ctrl="Level6", food="Level6Drag", comp="Level6Coli", holders="Plates", kind="plates3",
            grow={1: (1.5, None, 1.5)},
            sections=[
                [("SweetLimes_L6", "SweetLimesCol_L6", "SweetLimes_L6", "lime_slice", 1, 0, 0, {}),
                 ("Strawberies_L6", "StrawberiesCol_L6", "Strawberies_L6", "strawberry", 2, 1, 0, {}),
                 ("Sandwitches_L6", "SandwitchesCol_L6", "Sandwitches_L6", "sandwich", 1, 2, 0, {})],
                [("DrumStick_L6", "DrumStickCol_L6", "DrumStick_L6", "drumstick", 1, 0, 1, {}),
                 ("Donot_L6", "DonotCol_L6", "Donot_L6", "donut", 1, 2, 1, {})]]),
    7: dict(ctrl="Level7", food="Level7Drag", comp="Level7Coli", holders="Tray", kind="trays4",
            sections=[
                [("DrumStick_L7", "DrumStickCol_L7", "DrumStick_L7", "drumstick", 2, 0, 2, {})],
                [("Shawarma_L7", "ShawarmaCol_L7", "Shawarma_L7", "shawarma", 1, 1, 2, {})],
                [("SaladPiece_L7", "SaladPieceCol_L7", "SaladPiece_L7", "salad", 1, 2, 2, {}),
                 ("Patties_L7", "PattiesCol_L7", "Patties_L7", "patty", 1, 2, 2, {})],
                [("Juice_L7", "JuiceCol_L7", "Juice_L7", "juice", 1, 3, 2, {})]]),
    8: dict(ctrl="Level8", food="Level8Drag", comp="Level8Coli", holders="Tray", kind="trays4",
            sections=[
                [("Pasteries_L8", "PasteriesCol_L8", "Pasteries_L8", "cake", 1, 0, 2, {}),
                 ("CupCakes_L8", "CupCakesCol_L8", "CupCakes_L8", "cupcake", 2, 0, 2, {})],
                [("Donotes_L8", "DonotesCol_L8", "Donotes_L8", "donut_choc", 1, 1, 2, {})],
                [("Cookies_L8", "CookiesCol_L8", "Cookies_L8", "cookie", 2, 2, 2, {})],
                [("Marcoon_L8", "Marcooncol_L8", "Marcoon_L8", "macaron", 2, 3, 2, {})]]),
    9: dict(ctrl="Level9", food="Level9Drag", comp="Level9Coli", holders="Tray", kind="trays4", twoBoxes=True,
            sections=[
                [("Mashmalloes_L9", "MashmalloesCol_L9", "Mashmalloes_L9", "marshmallow", 2, 0, 2, {})],
                [("Candies_L9", "CandiesCol_L9", "Candies_L9", "candy", 2, 1, 2, {})],
                [("Cocolates_L9", "CocolatesCol_L9", "Cocolates_L9", "chocolate", 1, 2, 2, {}),
                 ("BearJellies_L9", "BearJelliesCol_L9", "BearJellies_L9", "gummy", 2, 2, 2, {})],
                [("Lolipops_L9", "LolipopsCol_L9", "Lolipops_L9", "lollipop", 1, 3, 2, {})]]),
    10: dict(ctrl="Level10", food="Level10Drag", comp="Level10Coli", holders="Plates", kind="level10",
             sections=[
                 [("Pizzas_L10", "PizzasCol_L10", "Pizzas_L10", "pizza", 2, -1, 0, {}), ("Can_L10", "CanCol_L10", "Can_L10", "soda_red", 1, -1, 0, {})],
                 [("Sandwichs_L10", "SandwichsCol_L10", "Sandwichs_L10", "sandwich", 1, 0, 0, {}),
                  ("Saladpiece_L10", "SaladpieceCol_L10", "Saladpiece_L10", "salad", 1, 1, 0, {}),
                  ("Sandwichs_L10", "SandwichsCol_L10", "Sandwichs_L10", "sandwich", 1, 2, 0, {})],
                 [("Paseries_L10", "PaseriesCol_L10", "Paseries_L10", "eclair", 1, 1, 1, {})]]),
}

# Controller fields in declaration order (lists of compartments are filled per group).
FIELD_ORDER = {
    1: "shushi_coll Fries Eggs Chicken Lemon Sauces Pasteries Plates Stickers NextButton LunchBoxCap scrolView ScrolviewButons Particals",
    2: "Bananas Plates Charries Oranges Strawberries Sweetlime Apples WaterMaalon BlueBaries Kivi Grapes Stickers NextButton LunchBoxCap scrolView ScrolviewButons Particals",
    3: "Sandwitches Eggs Brocollies Milk Cachews Walnutes Peantes Almonds Apple_3 Stickers Trays NextButton LunchBoxCap scrolView ScrolviewButons Particals",
    4: "Particals BBQ_Stickes Sauce Laddos Samosas Cips Stickers Trays NextButton LunchBoxCap scrolView ScrolviewButons",
    5: "Particals Burger_L5 Pepsi_L5 Sauces_L5 Sandwitch_L5 ChickenLeg_L5 Fries_L5 Stickers Trays ScrolviewButons NextButton LunchBoxCap scrolView",
    6: "SweetLimes_L6 Strawberies_L6 Sandwitches_L6 Donot_L6 DrumStick_L6 Stickers Plates ScrolviewButons NextButton LunchBoxCap scrolView Particals",
    7: "Particals Juice_L7 DrumStick_L7 SaladPiece_L7 Patties_L7 Shawarma_L7 Stickers Tray ScrolviewButons NextButton LunchBoxCap scrolView",
    8: "Cookies_L8 Pasteries_L8 CupCakes_L8 Donotes_L8 Marcoon_L8 Stickers Tray NextButton LunchBoxCap scrolView ScrolviewButons Particals",
    9: "LunchBox2 LunchBox2Items NextButton LunchBoxCap scrolView Mashmalloes_L9 Candies_L9 BearJellies_L9 Lolipops_L9 Cocolates_L9 Stickers Tray ScrolviewButons Particals",
    10: "NextButton LunchBoxCap scrolView BlueTray Pizzas_L10 Sandwichs_L10 Saladpiece_L10 Can_L10 Paseries_L10 Stickers Plates ScrolviewButons Particals",
}

STICKERS = ["star", "heart", "rainbow", "smiley"]
TRAY_COLOURS = [("#ff8a80", "#e94f37"), ("#ffb3d9", "#f06292"), ("#90caf9", "#3f7fd6"), ("#c5e1a5", "#7cb342")]
PLATE_X = [-5.2, 0.0, 5.2]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def sprite_file(name, svgtext):
    write(os.path.join(SPR, name + ".svg"), svgtext)
    return "lunch/" + name


def rnd(v):
    return round(v, 4)


def obj(name, pos=None, comps=None, children=None, active=True, scale=None, rotation=None, tag=None, layer=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = [rnd(v) for v in pos]
    if rotation is not None:
        o["rotation"] = rotation
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else [rnd(v) for v in scale]
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def sr(sprite, order, enabled=True, color=None):
    c = {"type": "SpriteRenderer", "sprite": sprite, "sortingOrder": order}
    if not enabled:
        c["enabled"] = False
    if color:
        c["color"] = color
    return c


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot, "anchoredPosition": pos, "sizeDelta": size}


# ------------------------------------------------------------------ sprites shared by the levels

def common_sprites():
    for f in art.FOODS:
        sprite_file("food_" + f, art.svg(100, 100, art.food(f)))
    sprite_file("plate", art.plate())
    for i, (a, b) in enumerate(TRAY_COLOURS):
        sprite_file(f"tray_{i}", art.tray(a, b))
    sprite_file("tray_blue", art.tray("#90caf9", "#3f7fd6"))
    sprite_file("sticker_star", art.star())
    sprite_file("sticker_heart", art.heart())
    sprite_file("sticker_rainbow", art.rainbow())
    sprite_file("sticker_smiley", art.smiley())
    sprite_file("next", art.next_button())
    sprite_file("levels", art.levels_button())
    sprite_file("hand", art.hand())
    sprite_file("bg", art.level_scene_bg())
    sprite_file("selection_bg", art.selection_bg())
    sprite_file("panel", art.svg(200, 120, art.r(6, 6, 188, 108, 30, "#fff8e1", 6)))
    write(os.path.join(SPR, "panel.json"), json.dumps({"border": [40, 40, 40, 40]}) + "\n")
    for i, (a, b) in enumerate(TRAY_COLOURS[:3]):
        sprite_file(f"tray_button_{i}", art.tray_button(b))


def animations():
    write(os.path.join(ANIM, "FoodIdle.json"), json.dumps({"length": 2, "loop": True, "tracks": [
        {"property": "rotation", "keys": [[0, 0], [0.5, 4], [1.5, -4], [2, 0]]}]}, indent=1) + "\n")
    write(os.path.join(ANIM, "TrayAnim.json"), json.dumps({"length": 0.35, "tracks": [
        {"property": "position", "keys": [[0, [0, 0]], [0.35, [0, 0.55]]]},
        {"property": "scale", "keys": [[0, [1, 1]], [0.35, [1.12, 1.12]]]}]}, indent=1) + "\n")
    write(os.path.join(ANIM, "TrayBackAnim.json"), json.dumps({"length": 0.35, "tracks": [
        {"property": "position", "keys": [[0, [0, 0.55]], [0.35, [0, 0]]]},
        {"property": "scale", "keys": [[0, [1.12, 1.12]], [0.35, [1, 1]]]}],
        "events": [{"time": 0.35, "function": "Tray"}]}, indent=1) + "\n")
    write(os.path.join(ANIM, "StripPop.json"), json.dumps({"length": 0.4, "tracks": [
        {"property": "scale", "keys": [[0, [0.2, 0.2]], [0.25, [1.08, 1.08]], [0.4, [1, 1]]]}]}, indent=1) + "\n")


def effects(prefix, pos):
    cols = ["#ff4f9a", "#ffd23f", "#5bc0eb"]
    out = []
    for i, col in enumerate(cols):
        out.append(obj(f"Celebration{i}", pos, [{
            "type": "ParticleSystem", "sortingOrder": 70, "playOnAwake": False, "looping": False, "duration": 0.3,
            "rateOverTime": 0, "bursts": [[0, 26]], "startLifetime": 1.2, "startSpeed": 6, "direction": 90,
            "spreadAngle": 160, "shapeRadius": 1.5, "gravity": 8, "startColor": col, "startSize": 0.3,
            "sizeAtEnd": 0.5, "alphaAtEnd": 0.2, "worldSpace": True}]))
    return out


# ------------------------------------------------------------------ one drag level

class Built:
    def __init__(self):
        self.comps = []       # (path, world position, group list, sprite rule)
        self.pieces = []      # per section: list of (path, world position now, compartment world position)


def layout_wells(n, w, h):
    rows = 1 if n <= 4 else 2 if n <= 10 else 3
    cols = math.ceil(n / rows)
    cw, ch = w / cols, h / rows
    size = min(cw, ch) * 0.82
    out = []
    for i in range(n):
        rr, cc = divmod(i, cols)
        in_row = min(cols, n - rr * cols)
        x0 = -w / 2 + (cols - in_row) * cw / 2
        out.append((x0 + cw * (cc + 0.5), h / 2 - ch * (rr + 0.5), size))
    return out


def build_level(n, L):
    b = Built()
    root = f"Levels/Level_{n}"
    sections = L["sections"]
    two_boxes = L.get("twoBoxes", False)
    colour = art.BOX_COLOURS[n - 1]

    # every compartment, in section order; level 9's first section goes in the first box
    comps = []
    for si, sec in enumerate(sections):
        for g in sec:
            lst, working, itype, pic, count, hidx, cidx, extra = g
            for k in range(count):
                comps.append(dict(section=si, list=lst, working=working, itype=itype, pic=pic, hidx=hidx, cidx=cidx,
                                  name=(extra.get("comps") or [None])[0] or f"{lst}_{sum(1 for c in comps if c['list'] == lst)}",
                                  pname=(extra.get("names") or [None])[0] or f"{pic.capitalize()}{k}", k=k))
    boxes = []
    if two_boxes:
        boxes = [dict(name="Box", x=-4.45, w=5.6, h=5.2, comps=[c for c in comps if c["section"] == 0]),
                 dict(name="Box2", x=4.45, w=8.0, h=5.2, comps=[c for c in comps if c["section"] > 0])]
    else:
        boxes = [dict(name="Box", x=0.0, w=11.6, h=5.6, comps=comps)]

    objects = []
    group_members = {}
    for bi, box in enumerate(boxes):
        inner_w, inner_h = box["w"] - 0.9, box["h"] - 0.9
        wells = layout_wells(len(box["comps"]), inner_w, inner_h)
        well_px = []
        comp_objs = []
        for c, (x, y, size) in zip(box["comps"], wells):
            px = int(round(size * 100))
            well_px.append((box["w"] * 50 + x * 100, box["h"] * 50 - y * 100, px, px, c["pic"]))
            out = sprite_file(f"outline_{c['pic']}_{px}", art.outline(px, px, c["pic"]))
            comp_objs.append(obj(c["name"], (x, y, 0), [
                sr(out, 5, enabled=False),
                {"type": "BoxCollider2D", "enabled": False, "isTrigger": True, "size": [rnd(size * 0.9), rnd(size * 0.9)]},
                {"type": L["comp"], "requiredNoOfTask": sum(1 for o in comps if o["list"] == c["list"]), "itemType": c["itype"]}]))
            c["x"], c["y"] = x, y
            c["box"] = bi
            group_members.setdefault(c["list"], [])
        box_sprite = sprite_file(f"box_{n}" + ("b" if bi else ""), art.lunchbox(int(box["w"] * 100), int(box["h"] * 100), colour, well_px))
        if bi == 0:
            box_world = (box["x"], BOX_Y)
            objects.append(obj(box["name"], (box["x"], BOX_Y, 0), [sr(box_sprite, 0)], comp_objs))
            for c in box["comps"]:
                c["path"] = f"{root}/{box['name']}/{c['name']}"
                c["world"] = (box_world[0] + c["x"], box_world[1] + c["y"])
        else:
            # the second box waits off screen and slides in with its contents
            holder = obj("Box2Place", (box["x"], BOX_Y, 0), None, [
                obj("LunchBox2", (LID_OPEN_X, 0, 0), [sr(box_sprite, 0)]),
                obj("LunchBox2Items", (LID_OPEN_X, 0, 0), None, comp_objs)])
            objects.append(holder)
            for c in box["comps"]:
                c["path"] = f"{root}/Box2Place/LunchBox2Items/{c['name']}"
                c["world"] = (box["x"] + c["x"], BOX_Y + c["y"])
    for c in comps:
        group_members[c["list"]].append(c["path"])

    # the lid (one for both boxes in level 9) with the reward stickers on it
    lid_children = []
    for bi, box in enumerate(boxes):
        lid_sprite = sprite_file(f"lid_{n}" + ("b" if bi else ""), art.lid(int(box["w"] * 100), int(box["h"] * 100), colour))
        lid_children.append(obj(f"LidTop{bi}", (box["x"], 0, 0), [sr(lid_sprite, 40)]))
    for i, s in enumerate(STICKERS):
        lid_children.append(obj(f"Sticker{i}", (boxes[0]["x"], -0.3, 0), [sr(f"lunch/sticker_{s}", 41)], active=False, scale=1.6))
    objects.append(obj("LidPlace", (0, BOX_Y, 0), None, [obj("Lid", (LID_OPEN_X, 0, 0), None, lid_children)]))

    # holders
    kind = L["kind"]
    holder_objs = []
    holder_paths = []
    blue_tray_path = None
    # piece world positions: holder rest position of the section + container + item
    def container_items(items, container_scale, spacing, item_scale, active_items):
        out = []
        nitems = len(items)
        for j, c in enumerate(items):
            lx = (j - (nitems - 1) / 2) * spacing / container_scale
            c["local_in_container"] = lx
            comps_ = [sr("lunch/food_" + c["pic"], 10),
                      {"type": "BoxCollider2D", "enabled": active_items},
                      {"type": "Animation", "enabled": active_items, "clip": "lunch/FoodIdle", "clips": ["lunch/FoodIdle"]},
                      {"type": L["food"], "myMainObj": c["path"], "itemType": c["itype"], "itemWorking": c["working"]}]
            out.append(obj(c["pname"], (lx, 0, 0), comps_, scale=item_scale))
        return out

    def spacing_for(k):
        return 1.35 if k <= 3 else 1.25

    if kind in ("plates3", "level10"):
        plates = []
        for pi in range(3):
            containers = []
            maxc = max(c["cidx"] for c in comps if c["hidx"] == pi) if any(c["hidx"] == pi for c in comps) else 0
            for ci in range(maxc + 1):
                items = [c for c in comps if c["hidx"] == pi and c["cidx"] == ci]
                first_section = bool(items) and items[0]["section"] == 0
                grows = L.get("grow", {}).get(ci)
                g = grows[pi] if grows else None
                if kind == "level10" or g is None:
                    cs, isc = 1.0, FOOD_SIZE
                else:
                    cs, isc = FOOD_SIZE / g, g * 0.25
                active_items = first_section or kind == "level10" and False
                sp = spacing_for(len(items))
                kids = container_items(items, cs, sp, isc, first_section)
                for c in items:
                    c["holder_kind"] = "plate"
                    c["plate"] = pi
                    c["cscale"] = cs
                    c["grow"] = g
                active = ci == 0
                containers.append(obj(f"Food{ci}", (0, 0.5, 0), None, kids, active=active, scale=cs))
            plate_active = kind != "level10"
            plates.append(obj(f"Plate{pi}", (PLATE_X[pi], 0, 0), [sr("lunch/plate", 2)], containers, active=plate_active, scale=[1, 1, 1]))
            holder_paths.append(f"{root}/Table/Plate{pi}")
        if kind == "level10":
            items = [c for c in comps if c["hidx"] == -1]
            kids = container_items(items, 1.0, 2.2, TRAY_FOOD_SIZE, True)
            for c in items:
                c["holder_kind"] = "bluetray"
            holder_objs.append(obj("BlueTray", (0, 0, 0), [sr("lunch/tray_blue", 2)], [obj("Food", (0, 0.3, 0), None, kids)]))
            blue_tray_path = f"{root}/Table/BlueTray"
        holder_objs += plates
    else:
        ntrays = 3 if kind == "trays3" else 4
        for ti in range(ntrays):
            items = [c for c in comps if c["hidx"] == ti]
            first = ti == 0
            sp = 2.0 if len(items) <= 3 else 1.9
            kids = container_items(items, 1.0, sp, TRAY_FOOD_SIZE, first)
            for c in items:
                c["holder_kind"] = "tray"
                c["tray"] = ti
            holder_objs.append(obj(f"Tray{ti}", (0, 0, 0), [sr(f"lunch/tray_{ti % 4}", 2)],
                                   [obj("Shadow", (0, -0.1, 0)), obj("Rim", (0, 0.9, 0)), obj("Food", (0, 0.3, 0), None, kids)],
                                   active=first))
            holder_paths.append(f"{root}/Table/Tray{ti}")
    objects.append(obj("Table", (0, TABLE_Y, 0), None, holder_objs))

    # each piece's path and where it rests when it can be picked up
    for c in comps:
        if c["holder_kind"] == "plate":
            c["piece"] = f"{root}/Table/Plate{c['plate']}/Food{c['cidx']}/{c['pname']}"
            rest_y = 0.13 if (kind == "level10" and c["cidx"] == 0) else 0.0
            c["rest"] = (PLATE_X[c["plate"]] + c["local_in_container"] * c["cscale"], TABLE_Y + rest_y + 0.5)
        elif c["holder_kind"] == "bluetray":
            c["piece"] = f"{root}/Table/BlueTray/Food/{c['pname']}"
            c["rest"] = (c["local_in_container"], TABLE_Y + 0.3)
        else:
            c["piece"] = f"{root}/Table/Tray{c['tray']}/Food/{c['pname']}"
            c["rest"] = (c["local_in_container"], TABLE_Y + 0.3)

    # UI: the sticker strip and the next button
    strip_buttons = []
    for i, s in enumerate(STICKERS):
        strip_buttons.append(obj(f"Sticker{i}", None, [
            rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-270 + i * 180, 0], [150, 150]),
            {"type": "Image", "sprite": f"lunch/sticker_{s}"}, {"type": "Button"},
            {"type": "LunchButton", "target": root, "method": "StickerActive", "argument": i}]))
    strip = obj("Strip", None, [rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 0], [780, 190]),
                                {"type": "Image", "sprite": "lunch/panel", "imageType": "sliced"},
                                {"type": "Animation", "clip": "lunch/StripPop", "clips": ["lunch/StripPop"]}],
                strip_buttons, active=False)
    next_scale = 0.6 if n == 1 else 0.3
    # the way back to the selection; above it, but after the last level, the next level: its tile
    # under a big arrow (a child, so it comes in with the way back)
    onward = []
    if n < 10:
        onward.append(obj("NextLevelButton", None, [rect([0.5, 1], [0.5, 1], [1, 0], [72, 50], [400, 333]),
                                                    {"type": "Image", "sprite": f"lunch/thumb_{n + 1}"}, {"type": "Button"},
                                                    {"type": "LunchButton", "target": "LevelHandler", "method": "NextLevel", "argument": n}],
                          [obj("Arrow", None, [rect([1, 0], [1, 0], [0.5, 0.5], [0, 30], [230, 230]),
                                               {"type": "Image", "sprite": "lunch/next", "raycastTarget": False}])]))
    nextb = obj("NextButton", None, [rect([1, 0.5], [1, 0.5], [1, 0.5], [-40, -40], [260, 260]),
                                     {"type": "Image", "sprite": "lunch/levels"}, {"type": "Button"},
                                     {"type": "LunchButton", "target": "LevelHandler", "method": "NextButtonClick"}],
                onward, active=False, scale=next_scale)
    # the strip's place stands clear of the banner advertisement at the bottom of the screen; the
    # strip itself rises a little inside it where the level slides it
    place = obj("StripPlace", None, [rect([0.5, 0], [0.5, 0], [0.5, 0], [0, BANNER_CLEARANCE], [780, 200])], [strip])
    objects.append(obj("Canvas", None, [{"type": "Canvas", "sortingOrder": 5}], [place, nextb]))
    objects += effects("", (boxes[0]["x"], BOX_Y + 0.5, 0))

    # the controller
    ctrl = {"type": L["ctrl"]}
    for f in FIELD_ORDER[n].split():
        if f in group_members:
            ctrl[f] = group_members[f]
        elif f == L["holders"]:
            ctrl[f] = holder_paths
        elif f == "BlueTray":
            ctrl[f] = blue_tray_path
        elif f == "LunchBox2":
            ctrl[f] = f"{root}/Box2Place/LunchBox2"
        elif f == "LunchBox2Items":
            ctrl[f] = f"{root}/Box2Place/LunchBox2Items"
        elif f == "Stickers":
            ctrl[f] = [f"{root}/LidPlace/Lid/Sticker{i}" for i in range(len(STICKERS))]
        elif f == "NextButton":
            ctrl[f] = f"{root}/Canvas/NextButton"
        elif f == "LunchBoxCap":
            ctrl[f] = f"{root}/LidPlace/Lid"
        elif f == "scrolView":
            ctrl[f] = f"{root}/Canvas/StripPlace/Strip"
        elif f == "ScrolviewButons":
            ctrl[f] = [f"{root}/Canvas/StripPlace/Strip/Sticker{i}:Button" for i in range(len(STICKERS))]
        elif f == "Particals":
            ctrl[f] = [f"{root}/Celebration{i}:ParticleSystem" for i in range(3)]
        else:
            ctrl[f] = []  # a group with no compartment in this scene
    level_obj = obj(f"Level_{n}", (0, 0, 0), [ctrl], objects, active=False)
    return level_obj, comps


# ------------------------------------------------------------------ the tray level

TRAY_LEVEL_Y = -2.5       # the trays' row, above the banner advertisement
TRAY_BUTTON = (0, -1.05)  # each tray's button, under its tray
TRAY_FOODS = [["apple", "banana", "orange"], ["sandwich", "boiled_egg", "milk"], ["cookie", "cupcake", "juice"]]


def build_tray_level():
    root = "Levels/TrayLevel"
    objs = []
    # the open lunch box and its lid, hinged on its left edge and folded over to the left; low
    # enough that the open lid stays clear of the home button in the top-left corner
    box_x, box_y, box_w, box_h = 1.0, 0.9, 6.2, 3.8
    wells = [(box_w * 50 + (i - 1) * 195, box_h * 50, 170, 170, f) for i, f in enumerate(["sandwich", "apple", "cookie"])]
    box_sprite = sprite_file("tray_level_box", art.lunchbox(int(box_w * 100), int(box_h * 100), art.BOX_COLOURS[10], wells))
    # each tray's food flies into its own well (the fruit into the middle one, the sandwich tray's
    # food into the left one, the sweets into the right one); a well fills with its tray's colour
    # once that tray is done
    well_of_tray = [1, 0, 2]
    box_parts = []
    for t in range(3):
        wx, wy, ww, wh, wf = wells[well_of_tray[t]]
        local = ((wx - box_w * 50) / 100, (box_h * 50 - wy) / 100, 0)
        fill = sprite_file(f"tray_level_fill_{t}", art.well_fill(ww, wh, wf, TRAY_COLOURS[t][0]))
        box_parts.append(obj(f"Fill{t}", local, [sr(fill, 1)], active=False))
        box_parts.append(obj(f"Place{t}", local))
    objs.append(obj("Box", (box_x, box_y, 0), [sr(box_sprite, 0)], box_parts))
    lid_sprite = sprite_file("tray_level_lid", art.lid(int(box_w * 100), int(box_h * 100), art.BOX_COLOURS[10]))
    write(os.path.join(SPR, "tray_level_lid.json"), json.dumps({"pivot": [0, 0.5]}) + "\n")
    stickers = [obj(f"Sticker{i}", (box_w / 2, 0, 0), [sr(f"lunch/sticker_{s}", 41)], active=False, scale=1.5) for i, s in enumerate(STICKERS)]
    objs.append(obj("Cap", (box_x - box_w / 2, box_y, 0), [sr(lid_sprite, 40), {"type": "BoxCollider2D", "enabled": False},
                                                           {"type": "LunchTap", "target": root, "method": "CapPressed"}],
                    stickers, rotation=180, tag="Cap"))
    # checklists: one row of entries per tray, at the right, each after a dot of its tray's colour
    grids = []
    for t, foods in enumerate(TRAY_FOODS):
        entries = [obj(f"Entry{j}", (j * 0.85, 0, 0), [sr(sprite_file(f"check_{f}", art.check_entry(f)), 20)], scale=0.7)
                   for j, f in enumerate(foods)]
        dot = obj("Dot", (-0.85, 0, 0), [sr(f"lunch/tray_button_{t}", 19)], scale=0.45)
        grids.append(obj(f"Checklist{t}", (5.6, 3.4 - t * 1.1, 0), None, [dot] + entries))
    objs.append(obj("Checklists", (0, 0, 0), None, grids))
    # the trays, under a holder scaled so the slide away of -600 takes them just out of view
    holders = []
    items_paths = []
    for t, foods in enumerate(TRAY_FOODS):
        a, b = TRAY_COLOURS[t]
        tray_sprite = sprite_file(f"small_tray_{t}", art.tray(a, b))
        items = []
        for j, f in enumerate(foods):
            items.append(obj(f"Item{j}", ((j - 1) * 1.45, 0.55, 0), [sr(f"lunch/food_{f}", 12, color=[1, 1, 1, 0.45]),
                                                                    {"type": "BoxCollider2D"}], active=False, scale=1.1))
        items_paths.append([f"{root}/TrayArea/TrayMain/Holder{t}/Tray{t}/Item{j}" for j in range(len(foods))])
        picture = obj("Picture", (0, 0, 0), [sr(tray_sprite, 10)], scale=[0.42, 0.8, 1])
        tray = obj(f"Tray{t}", (0, 0, 0), [{"type": "TraysController", "TrayType": "IdelTray"},
                                           {"type": "Animation", "playAutomatically": False, "clip": "lunch/TrayBackAnim",
                                            "clips": ["lunch/TrayAnim", "lunch/TrayBackAnim"]}], [picture] + items)
        button = obj("Button", (TRAY_BUTTON[0], TRAY_BUTTON[1], 0), [sr(f"lunch/tray_button_{t}", 30), {"type": "CircleCollider2D", "radius": 0.62},
                                              {"type": "LunchTap", "target": root, "method": "TraysButtonPress", "argument": t}],
                     tag="TrayButton", scale=1.0)
        holders.append(obj(f"Holder{t}", (-5.9 + t * 5.9, TRAY_LEVEL_Y, 0), None, [tray, button]))
    objs.append(obj("TrayArea", (0, 0, 0), None, [obj("TrayMain", (0, 0, 0), None, holders, scale=100)], scale=0.01))
    objs.append(obj("Hand", (0, -3.0, 0), [sr("lunch/hand", 60)], active=False))
    # UI: the scene's sticker grid and next button
    buttons = [obj(f"Sticker{i}", None, [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-270 + i * 180, 0], [150, 150]),
                                          {"type": "Image", "sprite": f"lunch/sticker_{s}"}, {"type": "Button"},
                                          {"type": "LunchButton", "target": "LevelHandler", "method": "StickerActive", "argument": i}])
               for i, s in enumerate(STICKERS)]
    grid = obj("StickerGrid", None, [rect([0.5, 0], [0.5, 0], [0.5, 0], [0, BANNER_CLEARANCE], [780, 190]),
                                     {"type": "Image", "sprite": "lunch/panel", "imageType": "sliced"},
                                     {"type": "Animation", "clip": "lunch/StripPop", "clips": ["lunch/StripPop"]}], buttons, active=False)
    nextb = obj("NextButton", None, [rect([1, 0.5], [1, 0.5], [1, 0.5], [-40, -40], [160, 160]),
                                     {"type": "Image", "sprite": "lunch/levels"}, {"type": "Button"},
                                     {"type": "LunchButton", "target": "LevelHandler", "method": "NextButtonClick"}], active=False, scale=0.5)
    objs.append(obj("Canvas", None, [{"type": "Canvas", "sortingOrder": 5}], [grid, nextb]))
    objs += effects("", (box_x, 2.4, 0))
    ctrl = {"type": "Level1", "Trays": [f"{root}/TrayArea/TrayMain/Holder{t}/Tray{t}" for t in range(3)],
            "trayMainObject": f"{root}/TrayArea/TrayMain",
            "lunch": [{"ItemsInGrid": [f"{root}/Checklists/Checklist{t}/Entry{j}" for j in range(3)], "ItemsInsideTray": items_paths[t]}
                      for t in range(3)],
            "requiredTask": 9, "hand": f"{root}/Hand", "handPosition": [-4.2, box_y - 0.3, 0], "cap": f"{root}/Cap",
            "Particals": [f"{root}/Celebration{i}:ParticleSystem" for i in range(3)], "tapSound": "pop",
            "boxPlaces": [f"{root}/Box/Place{t}" for t in range(3)], "boxFills": [f"{root}/Box/Fill{t}" for t in range(3)]}
    tray_level = obj("TrayLevel", (0, 0, 0), [ctrl], objs, active=False)
    info = {"items": [[((-5.9 + t * 5.9) + (j - 1) * 1.45 * 1.12, TRAY_LEVEL_Y + 0.55 + 0.55 * 1.12) for j in range(3)] for t in range(3)],
            "buttons": [(-5.9 + t * 5.9 + TRAY_BUTTON[0], TRAY_LEVEL_Y + TRAY_BUTTON[1]) for t in range(3)], "cap": (box_x - box_w, box_y)}
    return tray_level, info


# ------------------------------------------------------------------ scenes

def bg_sound():
    # the game's music object: the first one kept across scenes plays on, later copies go
    return obj("BgSound", None, [{"type": "BgSoundController"},
                                 {"type": "AudioSource", "clip": "music_loop", "loop": True, "playOnAwake": True, "volume": 1}])


def home_button(scene_name):
    """A round home button in the top-left corner, through the loading screen to `scene_name`."""
    return obj("HomeButton", None, [rect([0, 1], [0, 1], [0, 1], [24, -24], [120, 120]), {"type": "Image", "sprite": "btn_home"},
                                    {"type": "Button"}, {"type": "LoadNextScene", "sceneName": scene_name}])


def sound_manager():
    return obj("SoundManager", None, [{"type": "SoundManager", "effectSource": "SoundManager/effectSource",
                                       "buttonClick": "click", "ItemPick": "pick", "ItemDrop": "drop"}],
               [obj("effectSource", None, [{"type": "AudioSource", "playOnAwake": False}])])


def level_scene():
    levels = []
    all_comps = {}
    for n in range(1, 11):
        lv, comps = build_level(n, LEVELS[n])
        levels.append(lv)
        all_comps[n] = comps
    tray, tray_info = build_tray_level()
    levels.append(tray)
    root = "Levels/TrayLevel"
    scene = {"objects": [
        # A narrower screen than 16:9 sees the whole width, and more wall and table above and below;
        # every screen keeps a strip along its bottom edge for the banner (50 high, and a gap).
        obj("Main Camera", (0, 0, -10), [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#fff1c9"},
                                         {"type": "CameraWidthFit", "minimumWidth": 17.7, "bottomStrip": 62}],
            tag="MainCamera"),
        obj("Background", (0, 0, 0), [sr("lunch/bg", -20)]),
        sound_manager(),
        bg_sound(),
        obj("BackKey", None, [{"type": "BackButtonScript", "goToSceneName": "SelectionScene"}]),
        obj("HomeCanvas", None, [{"type": "Canvas", "sortingOrder": 6}], [home_button("SelectionScene")]),
        obj("LevelHandler", None, [{"type": "LevelHandler", "levels": [f"Levels/Level_{n}" for n in range(1, 11)] + [root],
                                    "stickerGrid": f"{root}/Canvas/StickerGrid",
                                    "ScrolviewButons": [f"{root}/Canvas/StickerGrid/Sticker{i}:Button" for i in range(4)],
                                    "Particals": [f"{root}/Celebration{i}:ParticleSystem" for i in range(3)],
                                    "Stickers": [f"{root}/Cap/Sticker{i}" for i in range(4)],
                                    "NextButton": f"{root}/Canvas/NextButton"}]),
        obj("Levels", None, None, levels),
        # The settings gear, top right, as in every other scene: sound, music, vibration.
        {"template": "SettingsUI"}]}
    header = ("// The lunch-box levels: ten drag-and-drop levels and the tray level, one root each; the level\n"
              "// handler shows the one chosen on the selection screen. Written by tools/gen_lunchbox.py.\n")
    write(os.path.join(ROOT, "content/scenes/Level1.json"), header + json.dumps(scene, indent=1) + "\n")
    return all_comps, tray_info


def selection_scene():
    buttons = []
    for i in range(11):
        n = i + 1
        if n <= 10:
            foods = [c[3] for sec in LEVELS[n]["sections"] for c in sec]
            foods = list(dict.fromkeys(foods))
        else:
            foods = ["apple", "sandwich", "cookie"]
        thumb = sprite_file(f"thumb_{n}", art.thumb(art.BOX_COLOURS[i], foods))
        row, col = (0, i) if i < 6 else (1, i - 6)
        # Six across must fit a 4:3 tablet too (about 1100 canvas units wide there).
        x = -450 + col * 180 + (90 if row else 0)
        y = 60 - row * 220
        number = obj("Number", None, [rect([0.5, 0], [0.5, 0], [0.5, 1], [0, 0], [80, 46]),
                                      {"type": "Text", "text": str(n) if n <= 10 else "*", "fontSize": 36, "bold": True, "color": "#3b2a4a"}])
        locked = n == 11  # the tray level waits behind a video until one has been watched to its end
        # the sticker the level was last finished with, shown by the selection when there is one
        sticker = obj("Sticker", None, [rect([0, 1], [0, 1], [0.5, 0.5], [22, -18], [86, 86]),
                                        {"type": "Image", "sprite": "lunch/sticker_star", "raycastTarget": False}], active=False)
        children = [number, sticker]
        if locked:
            children.append(obj("UnlockTrayLevel", None, [rect([1, 1], [1, 1], [0.5, 0.5], [-20, -20], [80, 80]),
                                                         {"type": "Image", "sprite": "video_badge"}, {"type": "Button"},
                                                         {"type": "VideoAdButton"}]))
        image = {"type": "Image", "sprite": thumb}
        button = {"type": "Button"}
        if locked:
            image["color"] = [0.5, 0.5, 0.55, 1]
            button["interactable"] = False
        buttons.append(obj(f"Level{i}Button", None, [
            rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, y], [160, 134]), image, button,
            {"type": "LunchButton", "target": "Selection", "method": "ChangeScene", "argument": i}], children))
    scene = {"objects": [
        obj("Main Camera", (0, 0, -10), [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#bfe6ff"}], tag="MainCamera"),
        obj("Background", (0, 0, 0), [sr("lunch/selection_bg", -20)]),
        sound_manager(),
        bg_sound(),
        obj("Selection", None, [{"type": "SelectionScene", "levels": 11,
                                 "LevelButton": [f"Canvas/Levels/Level{i}Button:Button" for i in range(11)],
                                 "StickerSprites": [f"lunch/sticker_{s}" for s in STICKERS]}]),
        obj("BackKey", None, [{"type": "BackButtonScript", "goToSceneName": "MainMenu"}]),
        obj("Canvas", None, [{"type": "Canvas", "fitWidth": True}], [obj("Levels", None, [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [1280, 720])], buttons),
                                                   home_button("MainMenu")]),
        # The settings gear, top right, as in every other scene: sound, music, vibration.
        {"template": "SettingsUI"},
        # Back from a finished level an interstitial may be due; the video unlocks the tray level.
        {"template": "AdManager"},
        {"template": "AdAnnounce"},
        {"template": "VideoUnlockUI",
         "overrides": [{"component": "RewardedVideoScript", "fields": {"videoAdButton": ["Canvas/Levels/Level10Button/UnlockTrayLevel"]}}]}]}
    header = "// The level selection: one button per lunch-box level. Written by tools/gen_lunchbox.py.\n"
    write(os.path.join(ROOT, "content/scenes/SelectionScene.json"), header + json.dumps(scene, indent=1) + "\n")


# ------------------------------------------------------------------ tours

# The main menu's privacy notice (a first start), its play button, the loading screen.
MENU_TO_SELECTION = ["wait 0.5", "click MenuPopups/PrivacyBox/Panel/OkButton", "click Menu/SafeArea/PlayButton", "wait 5", "dump selection.json"]
THROUGH_LOADING = 5.0  # a button's 0.5 s, the menu loading screen's 4 s, and the load

SECTION_WAIT = {1: 1.8, 2: 2.0, 3: 2.0, 4: 2.0, 5: 2.0, 6: 2.0, 7: 2.4, 8: 2.0, 9: 3.0, 10: 2.0}


def f2(v):
    return f"{v:.2f}"


def tours(all_comps, tray_info):
    expect = {}
    for n in range(1, 11):
        comps = all_comps[n]
        lines = [f"# Level {n}: from the main menu to the selection, into the level, every piece into its compartment,",
                 "# a sticker, next, and back to the selection.", *MENU_TO_SELECTION,
                 f"click Canvas/Levels/Level{n-1}Button", f"wait {THROUGH_LOADING}"]
        nsec = len(LEVELS[n]["sections"])
        for si in range(nsec):
            for c in [c for c in comps if c["section"] == si]:
                (px, py), (cx, cy) = c["rest"], c["world"]
                lines += [f"# {c['pname']} into {c['name']}", f"down {f2(px)} {f2(py)}", f"drag {f2(cx)} {f2(cy)} 0.35", "wait 0.05", "up", "wait 0.6"]
            if si == nsec // 2:
                lines.append("# mid-way")
            lines.append(f"wait {SECTION_WAIT[n] if si < nsec - 1 else 3.2}")
        lines += ["# the strip is up: choose the heart, then the star", "click Levels/Level_%d/Canvas/StripPlace/Strip/Sticker1" % n, "wait 0.3",
                  "click Levels/Level_%d/Canvas/StripPlace/Strip/Sticker0" % n, "wait 0.6", "dump sticker.json",
                  "click Levels/Level_%d/Canvas/NextButton" % n, f"wait {THROUGH_LOADING}"]
        write(os.path.join(ROOT, f"tests/tours/Level{n}.script"), "\n".join(lines) + "\n")
        expect[f"Level{n}"] = {"levelNo": n - 1, "root": f"Levels/Level_{n}", "controller": LEVELS[n]["ctrl"],
                               "compartment": LEVELS[n]["comp"], "food": LEVELS[n]["food"],
                               "compartments": [c["path"] for c in comps]}
    # the tray level
    lines = ["# The tray level: from the main menu to the selection, open each tray, collect its food, shut the lid,",
             "# a sticker, next, and back to the selection.", *MENU_TO_SELECTION,
             "# the tray level is locked behind a video: watch it to its end first",
             "click Canvas/Levels/Level10Button/UnlockTrayLevel", "wait 0.2",
             "click VideoUnlockUI/Ask/Panel/Yes", "wait 5.6", "dump unlocked.json", "click AdCard/Close", "wait 0.3",
             "click Canvas/Levels/Level10Button", f"wait {THROUGH_LOADING}"]
    for t in range(3):
        bx, by = tray_info["buttons"][t]
        lines += [f"tap {f2(bx)} {f2(by)}", "wait 0.6"]
        x0, y0 = tray_info["items"][t][0]
        x2, y2 = tray_info["items"][t][2]
        lines += [f"down {f2(x0)} {f2(y0)}", f"drag {f2(x2)} {f2(y2)} 0.5", "up", "wait 0.3"]
        if t == 1:
            lines.append("# mid-way")
    cx, cy = tray_info["cap"]
    lines += ["wait 2.2", "# the hand points at the lid", f"tap {f2(cx)} {f2(cy)}", "wait 1.5",
              "click Levels/TrayLevel/Canvas/StickerGrid/Sticker2", "wait 0.6", "dump sticker.json",
              "click Levels/TrayLevel/Canvas/NextButton", f"wait {THROUGH_LOADING}"]
    write(os.path.join(ROOT, "tests/tours/TrayLevel.script"), "\n".join(lines) + "\n")
    expect["TrayLevel"] = {"levelNo": 10, "root": "Levels/TrayLevel"}
    for v in expect.values():
        v["start"] = "MainMenu"
    write(os.path.join(ROOT, "tests/tours/lunch_tours.json"), json.dumps(expect, indent=1) + "\n")


def main():
    common_sprites()
    animations()
    all_comps, tray_info = level_scene()
    selection_scene()
    tours(all_comps, tray_info)


if __name__ == "__main__":
    main()
