#!/usr/bin/env python3
"""Writes content/scenes/Station.json: the police-and-fire station, a little over two screens wide.

The room is laid out here, in one place, so positions stay consistent; run it again after a change:
    python3 tools/make_station.py
"""
import json
import os

AREAS = []  # every placing area an item may be put on (object paths)


def comp(t, **f):
    d = {"type": t}
    d.update(f)
    return d


def obj(name, pos=None, comps=None, children=None, **extra):
    o = {"name": name}
    if pos is not None:
        o["position"] = list(pos)
    o.update(extra)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def sprite(name, order, **f):
    return comp("SpriteRenderer", sprite=name, sortingOrder=order, **f)


def box(w, h, ox=0, oy=0):
    c = comp("BoxCollider2D", size=[w, h])
    if ox or oy:
        c["offset"] = [ox, oy]
    return c


def area(path, points=None, order=None, ref=None, sounds=("place",)):
    AREAS.append(path)
    c = comp("PlacingObjectData", arrayOfObjectPlacedSounds=list(sounds))
    if points:
        c["arrayOfPoints"] = [path + "/" + p for p in points]
    if order is not None:
        c["isManualMode"] = True
        c["sortingOrderOfPlacingObject"] = order
    if ref:
        c["objectForReference_SP"] = ref
    return c


ITEMS = []  # Interactable components whose areas are filled in at the end


def item(name, spr, w, h, pos=(0, 0), order=10, tap="pick", ground=False, child_of_area=False, **extra):
    it = comp("Interactable", tappingSound=tap, arrayOfObjectPlacedSounds=["place"])
    if ground:
        it["isAlreadyOnGround"] = True
    if child_of_area:
        it["ChildOfPAO"] = True
    ITEMS.append(it)
    return obj(name, pos, [sprite(spr, order), box(w, h), it], **extra)


S = "station/"


def waves(teddy):
    """A tap makes the teddy wave and giggle."""
    teddy["components"].append(comp("TapReaction", looks=["teddy_wave"], backAfter=0.9, hop=0.15, duration=0.35, sound="giggle"))
    return teddy

# ---------------- the cell: bench behind a sliding gate, lamps above ----------------
cell = obj("Cell", (-8.3, -0.25), [comp(
    "CellDoorHandler",
    OpenState="Room/Cell/OpenShape:BoxCollider2D",
    CloseState="Room/Cell/ClosedShape:BoxCollider2D",
    AreaToEffect=["Room/Cell/Bench:BoxCollider2D"],
    Gate="Room/Cell/Gate",
    GreenLight="Room/Cell/GreenLamp/On",
    Redight="Room/Cell/RedLamp/On",
    isOpen=False,
    OpenSound="slide",
    CloseSound="close")], [
    obj("Back", (1.55, 0), [sprite(S + "cell_back", 1)]),
    obj("Bench", (1.55, -0.62), [box(2.6, 0.7, 0, 0.3), area("Room/Cell/Bench", ["P0", "P1"], order=3)], [
        obj("P0", (-0.7, 0.3), children=[item("Walkie", S + "walkie", 0.6, 1.2, (0, 0), order=3, child_of_area=True)]),
        obj("P1", (0.7, 0.3), children=[item("Cone", S + "cone", 0.9, 1.1, (0, 0), order=3, child_of_area=True)]),
    ]),
    obj("Gate", (1.55, 0), [sprite(S + "cell_gate", 6)]),
    obj("Pocket", (-0.85, 0), [sprite(S + "cell_pocket", 8)]),
    obj("OpenShape", (-0.85, 0), [box(1.9, 3.4)], active=False),
    obj("ClosedShape", (1.55, 0), [box(2.9, 3.3)]),
    obj("RedLamp", (1.0, 2.1), [sprite(S + "lamp_off", 2), box(0.7, 0.7),
                                comp("TapReaction", blink=["Room/Cell/RedLamp/Flash"], blinks=3, duration=0.9, punch=[0.12, 0.12], sound="beep")],
        [obj("On", (0, 0), [sprite(S + "lamp_red", 3)], active=False),
         obj("Flash", (0, 0), [sprite(S + "lamp_flash", 4)], active=False)]),
    obj("GreenLamp", (2.1, 2.1), [sprite(S + "lamp_off", 2), box(0.7, 0.7),
                                  comp("TapReaction", punch=[0.12, 0.12], duration=0.4, sound="beep")],
        [obj("On", (0, 0), [sprite(S + "lamp_green", 3)], active=False)]),
])

# ---------------- the puppet theatre: a curtain in front of a shelf of puppets ----------------
theatre = obj("Theatre", (-2.75, 0), [comp(
    "CurtainHandler",
    arrayOfAreaUnderConsidration=["Room/Theatre/PuppetShelf:BoxCollider2D"],
    CurtainObject="Room/Theatre/Curtain",
    isColliderBased=True,
    OpenClip=S + "CurtainOpen",
    CloseClip=S + "CurtainClose",
    openingSound="whoosh",
    closingSound="pop")], [
    obj("Back", (0, 0.25), [sprite(S + "theatre_back", 1)]),
    obj("PuppetShelf", (0, -0.15), [box(2.8, 0.8, 0, 0.35), area("Room/Theatre/PuppetShelf", ["P0", "P1", "P2"], order=3)], [
        obj("P0", (-0.9, 0.55), children=[waves(item("Teddy", "teddy", 0.9, 1.1, (0, 0), order=3, child_of_area=True, scale=0.8))]),
        obj("P1", (0, 0.5), children=[item("Duck", "duck", 0.9, 0.9, (0, 0), order=3, tap="squeak", child_of_area=True, scale=0.85)]),
        obj("P2", (0.9, 0.6), children=[item("Balloon", "balloon", 0.7, 1.2, (0, 0), order=3, child_of_area=True, scale=0.8)]),
    ]),
    # A press anywhere on the curtain opens it and, once open, closes it again (the puppets on the
    # shelf are still picked up: the mover takes a press on a free item first). The closed halves
    # overlap a little in the middle, so nothing behind shows through between them.
    obj("Curtain", (0, 1.45), [box(3.2, 2.6, 0, -1.3), comp("Animator", runtimeAnimatorController=S + "Curtain")], [
        obj("Left", (-0.74, -1.3), [sprite(S + "curtain_half", 6)]),
        obj("Right", (0.74, -1.3), [sprite(S + "curtain_half", 6, flipX=True)]),
    ]),
    obj("Frame", (0, 0.1), [sprite(S + "theatre_frame", 8)]),
])


# ---------------- two lockers that swap their door picture (pressed on the pictures' colliders) ----------------
def locker(name, x, colour, hat, hat_sprite):
    p = "Room/Lockers/" + name
    return obj(name, (x, -0.3), [comp(
        "LockerObject",
        arrayOfAreaUnderConsidration=[p + "/Shelf:BoxCollider2D"],
        isAngleBased=False,
        isColliderBased=True,
        OpenStateImage=[p + "/Open"],
        CloseStateImage=p + "/Closed",
        openingSound="open",
        closingSound="close")], [
        obj("Inside", (0, 0), [sprite(S + "locker_inside", 1)]),
        obj("Shelf", (0, -0.1), [box(1.1, 0.6, 0, 0.3), area(p + "/Shelf", ["Point"], order=3)], [
            obj("Point", (0, 0.33), [comp("ForHandlingLockerOnReset", myLocker=p)], children=[item(hat, hat_sprite, 1.2, 0.8, (0, 0), order=3, child_of_area=True, scale=0.8)]),
        ]),
        obj("Closed", (0, 0), [sprite(S + "locker_" + colour, 9), box(1.3, 3.2)]),
        obj("Open", (0.87, 0), [sprite(S + "locker_" + colour + "_door", 9), box(0.44, 3.2)]),
    ])


lockers = obj("Lockers", (0, 0), children=[
    locker("Locker1", -0.2, "blue", "PoliceHat", S + "police_hat"),
    locker("Locker2", 1.35, "red", "FireHelmet", S + "fire_helmet"),
])

# ---------------- siren (effects and a looping sound) and the badge dispenser below it ----------------
flash = dict(sortingOrder=5, playOnAwake=False, looping=True, duration=1, rateOverTime=16, startLifetime=0.9,
             startSpeed=1.1, direction=90, spreadAngle=220, shapeRadius=0.3, startSize=0.42, sizeAtEnd=0.7,
             alphaAtEnd=0)
siren = obj("Siren", (3.3, 1.55), [sprite(S + "siren", 2), box(1.6, 1.7), comp(
    "SwitcherObject",
    isParticleSystemBased=True,
    arrayOfParticleSystems=["Room/Siren/FlashRed:ParticleSystem", "Room/Siren/FlashBlue:ParticleSystem"],
    isParticleLoopBased=True,
    tappingSound="siren_loop")], [
    obj("FlashRed", (-0.3, 0.5), [comp("ParticleSystem", startColor="#ff4b3e", **flash)]),
    obj("FlashBlue", (0.3, 0.5), [comp("ParticleSystem", startColor="#4f86e8", **flash)]),
])
badge_box = obj("BadgeBox", (3.3, -0.55), [sprite(S + "badge_box", 2), box(1.6, 1.46), comp(
    "ObjectGenerator",
    arrayOfObjectsHolding=["Room/Badges/Badge0", "Room/Badges/Badge1", "Room/Badges/Badge2"],
    isObjectToHideAutoAtStart=True,
    instantiationPoint="Room/BadgeBox",
    isGenerateInfinite=True,
    isObjectPickWhenClick=True,
    tappingSound="pop")])
badges = obj("Badges", (0, 0), children=[
    item("Badge%d" % i, S + "badge", 0.7, 0.8, (3.3, -0.5)) for i in range(3)])

# ---------------- traffic light (pictures) and TV (animator states) ----------------
traffic = obj("TrafficLight", (4.75, -0.2), [sprite(S + "traffic_red", 2), box(1.2, 2.5, 0, 0.8), comp(
    "StateChangerObject",
    isSpriteBased=True,
    arrayOfSpritesToChangeWith=[S + "traffic_green", S + "traffic_yellow", S + "traffic_red"],
    tappingSound="beep",
    isLopping=False)])
tv = [obj("TvCabinet", (6.45, -1.65), [sprite(S + "tv_cabinet", 2)]),
      obj("Tv", (6.45, -0.28), [sprite(S + "tv", 3), box(2.0, 1.6), comp("Animator", runtimeAnimatorController=S + "Tv"), comp(
          "StateChangerObject",
          isSpriteBased=False,
          arrayOfAnimatioinClips=[S + "TvStars", S + "TvTruck", S + "TvOff"],
          tappingSound="chime",
          isLopping=False)], [obj("Screen", (-0.15, 0.11), [sprite(S + "tv_off", 4)])])]

# ---------------- table with the donut box above it (a finite dispenser) ----------------
table = obj("Table", (9.55, -1.6), [sprite("table", 4)], [
    obj("TableTop", (0, 1.45), [box(3.4, 0.7, 0, -0.2), area("Room/Table/TableTop", ["T0", "T1", "T2"], ref="Room/Table")], [
        obj("T0", (-1.1, -0.1)), obj("T1", (0, -0.1)),
        obj("T2", (1.1, -0.1), children=[item("Cup", "cup", 0.8, 0.8, (0, 0), order=3, child_of_area=True)]),
    ]),
])
donut_box = obj("DonutBox", (9.0, 1.55), [sprite(S + "donut_box", 3), box(1.6, 1.32), comp(
    "ObjectGenerator",
    arrayOfObjectsHolding=["Room/Donuts/Donut0", "Room/Donuts/Donut1", "Room/Donuts/Donut2"],
    isObjectToHideAutoAtStart=True,
    instantiationPoint="Room/DonutBox/Spawn",
    isGenerateInfinite=False,
    isObjectPickWhenClick=False,
    tappingSound="pop",
    emptyLook=S + "donut_box_empty")], [
    # Child 0 stays: the spawn point. The two spare donuts after it are handed out once the pool is used
    # up; then the box shows itself empty. What falls on the floor is spread, a donut's width apart.
    obj("Spawn", (0, -1.0)),
    item("SpareDonut0", S + "donut", 0.9, 0.7, (0, 0), active=False),
    item("SpareDonut1", S + "donut", 0.9, 0.7, (0.1, 0), active=False),
])
wall_shelf = obj("WallShelf", (9.0, 0.78), [sprite(S + "wall_shelf", 2)])
donuts = obj("Donuts", (0, 0), children=[
    item("Donut%d" % i, S + "donut", 0.9, 0.7, (9.0 + 0.2 * i, 2.6)) for i in range(3)])

floor_items = [
    item("Apple", "apple", 0.8, 0.85, (-9.1, -2.25), ground=True),
    item("Car", "car", 1.3, 0.8, (-4.6, -2.3), ground=True),
    item("Book", "book", 1.0, 0.8, (-0.9, -2.35), ground=True),
    item("Ball", "ball", 0.9, 0.9, (5.6, -2.3), tap="squeak", ground=True),
]

# A fire helmet locked behind a video: greyed and undraggable until one has been watched to its end.
truck = item("FireHelmet", S + "fire_helmet", 1.1, 0.8, (2.4, -2.3), ground=True,
             children=[obj("UnlockHelmet", (0.5, 0.45), [sprite("video_badge", 12), comp("CircleCollider2D", radius=0.4),
                                                         comp("VideoAdButton")])])
truck["components"][0]["color"] = [0.45, 0.45, 0.52, 1]
truck["components"][2]["isAllowToDrag"] = False
floor_items.append(truck)

# ---------------- flames on the wall: a tap splashes one out, or a thing carried into it ----------------
flames = obj("WallFlames", (0, 0), children=[
    obj("WallFlame%d" % i, pos, [box(0.7, 0.9) | {"isTrigger": True},
                                 comp("TapReaction", toggle=["Room/WallFlames/WallFlame%d/Flame" % i], backAfter=8,
                                      blink=["Room/WallFlames/WallFlame%d/Splash" % i], blinks=1, duration=0.6,
                                      sound="splash", answerCarried=True)],
        [obj("Flame", (0, 0), [sprite(S + "wall_flame", 1)]),
         obj("Splash", (0, 0), [sprite(S + "splash", 2)], active=False)])
    for i, pos in enumerate([(7.4, 1.0), (5.6, 2.3), (11.3, 2.2)])])

room = obj("Room", children=[
    # The plain ceiling above the room, where the screen's top controls stand.
    obj("Background", (2, 0), [sprite(S + "station_bg", -100)],
        [obj("Ceiling", (0, 4.15), [sprite(S + "station_ceiling", -101)])]),
    obj("Floor", (2, -2.1), [box(23.6, 1.3, 0, -0.25)], tag="Ground"),
    obj("LeftStop", (-9.5, 0)),
    obj("RightStop", (13.5, 0)),
    cell, theatre, lockers, siren, badge_box, traffic, *tv, wall_shelf, table, donut_box,
    *floor_items, badges, donuts, flames,
    # the big star on the wall sparkles when it is tapped
    obj("WallStar", (0.9, 2.05), [comp("CircleCollider2D", radius=0.6),
                                  comp("TapReaction", particles="Room/WallStar/Sparkles", particleCount=14, sound="chime")],
        [obj("Sparkles", None, [comp("ParticleSystem", sortingOrder=12, playOnAwake=False, looping=False, duration=0.2,
                                     rateOverTime=0, startLifetime=0.9, startSpeed=2.2, direction=90, spreadAngle=160,
                                     shapeRadius=0.4, gravity=2.5, startColor="#fff3b0", startSize=0.22, sizeAtEnd=0.3,
                                     alphaAtEnd=0, worldSpace=True)])]),
])

for it in ITEMS:
    it["arrayOfAreasToCollideWith"] = list(AREAS)

scene = {"objects": [
    obj("Main Camera", (-4.85, 0, -10), [
        comp("Camera", orthographicSize=5, backgroundColor="#bfe6ff"),
        comp("CameraPropertiesCheck", mainCam="Main Camera", leftSide="CameraMarkers/LeftSide",
             rightSide="CameraMarkers/RightSide", keepsControlStrip=True),
        comp("CameraController")], tag="MainCamera"),
    obj("CameraMarkers", children=[obj("LeftSide"), obj("RightSide")]),
    obj("MainScript", None, [comp("MainScript", bgTransform="Room/Background", minimumSortingOrderForScene=10,
                                  multiTouch=False)]),
    obj("ItemMover", None, [comp("ItemMover", leftStop="Room/LeftStop", rightStop="Room/RightStop",
                                 interactableLayer=["InteractableObject"], isScalingEffectUse=True, TopYLimit=0,
                                 BottomYLimit=-2, minScaling=0.75, maxScaling=1)]),
    obj("SoundManager", None, [comp(
        "SoundManager",
        effectSource="SoundManager/effectSource", loopSource="SoundManager/loopSource",
        OtherloopSource="SoundManager/OtherloopSource", fireOtherloopSource="SoundManager/fireOtherloopSource",
        owlOtherloopSource="SoundManager/owlOtherloopSource", buttonClick="click", PopUpOpen="pop",
        PopUpClose="pop", WoringComplete="chime", ItemPick="pick", ItemDrop="drop", SelectClick="click",
        hitPSEffect="chime", PlacementSound="place", ThingTapSound="pick", NormalButtonSound="click",
        CharacterScreenInSound="whoosh", CharacterScreenOutSound="whoosh", arrayOfCheerUps=["cheer"],
        LetsPlay="bell")], [
        obj("effectSource", None, [comp("AudioSource", loop=False, playOnAwake=False)]),
        obj("loopSource", None, [comp("AudioSource", loop=True, playOnAwake=False)]),
        obj("OtherloopSource", None, [comp("AudioSource", loop=True, playOnAwake=False)]),
        obj("fireOtherloopSource", None, [comp("AudioSource", loop=True, playOnAwake=False)]),
        obj("owlOtherloopSource", None, [comp("AudioSource", loop=True, playOnAwake=False)]),
    ]),
    obj("BgSound", None, [comp("BgSoundController"),
                          comp("AudioSource", clip="music_loop", loop=True, playOnAwake=True, volume=1)]),
    room,
    # The shell of the room: the door on to the next room, settings, the curtain, the back key.
    {"template": "RoomDoor", "position": [12.6, -0.2],
     "overrides": [{"component": "DoorScripts", "fields": {"nextSceneName": "Kitchen"}}]},
    {"template": "SettingsUI"},
    {"template": "ParentalGate"},  # in front of the settings' fresh starts
    {"template": "SceneCurtain"},
    obj("BackKey", None, [comp("BackButtonScript", goToSceneName="Start")]),
    # The ad manager (a copy from an earlier scene wins) and the video that unlocks the helmet.
    {"template": "AdManager"},
    {"template": "VideoUnlockUI",
     "overrides": [{"component": "RewardedVideoScript", "fields": {"videoAdButton": ["Room/FireHelmet/UnlockHelmet"]}}]},
]}

# The scene object's name in the tag key must come right after "name" to read well; json keeps order.
for o in scene["objects"]:
    if "tag" in o:
        o.pop("tag")
        o_items = list(o.items())
        o.clear()
        o.update([o_items[0], ("tag", "MainCamera")] + o_items[1:])

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
with open(os.path.join(root, "content", "scenes", "Station.json"), "w") as f:
    f.write("// The police-and-fire station, a little over two screens wide: a cell with a sliding gate, a puppet\n"
            "// theatre, two lockers, a siren, a badge dispenser, a traffic light, a TV, a table under the donut\n"
            "// box, and the door on to the next room.\n"
            "// Written by tools/make_station.py: change the layout there and run it again.\n")
    json.dump(scene, f, indent=1)
    f.write("\n")
