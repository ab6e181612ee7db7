#!/usr/bin/env python3
"""Writes the library scene (dino_libs), the holo scene (dino_holo), the loading scene in front of
the library (dino_loading_libs) and the library's globe picture from content/dinosaurs.json.

    tools/library/make_library_scenes.py            # write everything
    tools/library/make_library_scenes.py --check    # write nothing; exit 1 when a file would change

Models, controllers, sounds and item pictures are referenced only when their files exist
(content/Resources/Models/<id>.glb, Animators/<id>.controller.json, !TesselKit/Audio/SFX/<id>_*.ogg,
Library/Items/<id>.png), so the scenes load on a tree that lacks some of them. The output is
sorted and carries no time stamps: a run on unchanged inputs changes no byte.
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
RES = os.path.join(CONTENT, "Resources")

# Screen reference of the canvases.
W, H = 1280, 720
# Models are 0.03 units long (card scale); the viewer shows them this many times larger.
STAND_SCALE = 100.0
ROW_SCALE = 22.0
HOLO_SCALE = 48.0
# The carousel row: neighbours this far apart, at this height below its root (the swipe bar's
# resting height, which the touch manipulation slides down to -6 while the dinosaur is enlarged).
ROW_SPACING = 0.8
ROW_REST_Y = -3.97


def english_ui():
    with open(os.path.join(ROOT, "tools", "content", "texts", "eng.json"), encoding="utf-8") as f:
        return json.load(f)["ui"]


UI = english_ui()


def res_exists(rel):
    return os.path.exists(os.path.join(RES, rel))


def dinosaurs():
    with open(os.path.join(CONTENT, "dinosaurs.json"), encoding="utf-8") as f:
        return json.load(f)["dinosaurs"]


# ---- small helpers for scene objects -----------------------------------------------------------

def obj(name, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def tr(position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1)):
    return {"position": [round(v, 5) for v in position], "rotation": [round(v, 5) for v in rotation],
            "scale": [round(v, 5) for v in scale]}


def text(value="", size=20, align=0, color=(0.13, 0.16, 0.2, 1), **more):
    fields = {"text": value, "fontSize": size, "alignment": align, "color": list(color), "raycastTarget": False}
    fields.update(more)
    return comp("Text", **fields)


def ui_label(name, key_obj_name=True, **kw):
    """A label localised by its object's name ("ui" item)."""
    return [text(**kw), comp("LangText")] if key_obj_name else [text(**kw)]


def image(color=(1, 1, 1, 1), raycast=True, sprite=None, **more):
    fields = {"color": list(color), "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    fields.update(more)
    return comp("Image", **fields)


def button(name, transform, label_key, on_click, color=(0.16, 0.42, 0.62, 1), label_size=20, extra_children=None):
    children = [obj(label_key, ui_label(label_key, value=UI[label_key], size=label_size, align=4, color=(1, 1, 1, 1)),
                    transform=rect((0, 0), (1, 1)))]
    if extra_children:
        children += extra_children
    return obj(name, [image(color), comp("Button", onClick=on_click)], children, transform=transform)


def call(target, method, arg=None):
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def model_instance(dino_id):
    return comp("ModelInstance", model="res:Models/" + dino_id) if res_exists("Models/%s.glb" % dino_id) else None


def model_body(dino_id):
    """The model below the object of its controller, as the card scene's dinosaurs have it."""
    model = model_instance(dino_id)
    return [obj("body", [model])] if model else None


def controller(dino_id):
    return ("res:Animators/%s.controller" % dino_id) if res_exists("Animators/%s.controller.json" % dino_id) else None


def sfx(dino_id, kind):
    rel = "!TesselKit/Audio/SFX/%s_%s" % (dino_id, kind)
    return "res:" + rel if res_exists(rel + ".ogg") else None


def item_picture(dino_id):
    rel = "Library/Items/%s" % dino_id
    return "res:" + rel if res_exists(rel + ".png") else None


def skip_none(d):
    return {k: v for k, v in d.items() if v is not None}


def canvas(children, order=0):
    return obj("Canvas", [comp("Canvas", renderMode=0, sortingOrder=order),
                          comp("CanvasScaler", uiScaleMode=1, referenceResolution=[W, H], screenMatchMode=0)],
               children, transform={"type": "RectTransform"})


def common_objects(logger_type):
    return [
        obj("ScreenLogger", [comp("ScreenLogger", type=logger_type)]),
        obj("FirebaseDetectScene", [comp("FirebaseDetectScene")]),
    ]


# ---- the globe -----------------------------------------------------------------------------------

# Rough outlines of the land (longitude, latitude), enough to read where a dinosaur lived.
LAND = [
    [(-168, 66), (-140, 70), (-95, 72), (-80, 62), (-60, 55), (-66, 45), (-76, 35), (-81, 25), (-97, 26),
     (-105, 20), (-87, 15), (-78, 8), (-82, 9), (-105, 23), (-117, 32), (-125, 42), (-124, 49), (-135, 58),
     (-152, 59), (-165, 54)],
    [(-45, 60), (-20, 70), (-20, 82), (-60, 82), (-72, 77), (-55, 65)],
    [(-78, 8), (-60, 11), (-50, 0), (-35, -6), (-40, -22), (-58, -38), (-68, -55), (-75, -48), (-72, -20),
     (-81, -5)],
    [(-10, 36), (-5, 43), (-9, 44), (-2, 48), (-5, 50), (2, 51), (8, 54), (10, 58), (5, 62), (15, 69),
     (28, 71), (40, 67), (60, 70), (80, 73), (105, 78), (140, 72), (180, 68), (180, 64), (160, 60),
     (140, 54), (132, 43), (122, 40), (122, 30), (108, 21), (105, 9), (98, 16), (92, 22), (80, 15),
     (77, 8), (72, 20), (66, 25), (57, 25), (50, 30), (44, 13), (35, 28), (32, 31), (27, 37), (22, 36),
     (18, 40), (12, 44), (14, 38), (5, 43), (-1, 37)],
    [(-17, 21), (-10, 35), (10, 37), (32, 31), (43, 12), (51, 11), (40, -15), (35, -25), (20, -35),
     (12, -17), (9, 4), (-8, 5), (-17, 14)],
    [(113, -22), (122, -18), (131, -11), (142, -11), (146, -19), (153, -26), (150, -37), (140, -38),
     (131, -31), (115, -34)],
    [(-180, -70), (180, -70), (180, -90), (-180, -90)],
    [(130, 31), (136, 34), (141, 41), (145, 44), (142, 45), (140, 40), (135, 35), (130, 33)],
    [(-6, 50), (2, 52), (-3, 58), (-6, 56)],
]


def inside(lon, lat, poly):
    hit = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > lat) != (y2 > lat):
            x = x1 + (lat - y1) * (x2 - x1) / (y2 - y1)
            if lon < x:
                hit = not hit
    return hit


def globe_png(width=256, height=128):
    """An equirectangular picture for the engine's sphere (longitude grows to the left on it)."""
    rows = []
    for y in range(height):
        lat = 90 - (y + 0.5) * 180.0 / height
        row = bytearray([0])
        for x in range(width):
            lon = -((x + 0.5) * 360.0 / width)
            lon = (lon + 540) % 360 - 180
            land = any(inside(lon, lat, p) for p in LAND)
            grid = abs(lat % 30) < 0.8 or abs(lon % 30) < 0.8
            if land:
                c = (92, 156, 82) if abs(lat) < 66 else (236, 240, 242)
            else:
                c = (42, 104, 178)
            if grid:
                c = tuple(min(255, v + 38) for v in c)
            row += bytes(c)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def sphere_point(lat, lon):
    """Where (lat, lon) lies on the engine's unit-diameter sphere."""
    phi, theta = math.radians(lat), math.radians(-lon)
    return (0.5 * math.cos(phi) * math.sin(theta), 0.5 * math.sin(phi), 0.5 * math.cos(phi) * math.cos(theta))


# ---- dino_libs -----------------------------------------------------------------------------------

def libs_scene(dinos):
    ids = [d["id"] for d in dinos]
    n = len(ids)
    stand_pos = (-1.25, -0.35, 0)

    # The stand models: <id> (tag "selected", touch manipulation) > model (controller, sounds).
    base = []
    for d in dinos:
        i = d["id"]
        ctl = controller(i)
        comps = [comp("Animator", controller=ctl)] if ctl else []
        comps.append(comp("AudioSource", playOnAwake=False, loop=True, volume=0.8))
        base.append(obj(i, [comp("Rottttt", objRotate="/Stage/Turntable/Stand", zmble=True,
                                 slider="/RowRoot/Row:SwipeControl")],
                        [obj(i + "_model", comps, model_body(i), transform=tr())],
                        tag="selected", active=False, transform=tr(scale=(STAND_SCALE,) * 3)))
        # (The controller's size layer owns the scale of its own object: the size goes one up.)

    # The carousel: small models side by side; the current one stands at x = 0.
    row_children = []
    for k, d in enumerate(dinos):
        model = model_instance(d["id"])
        child = obj(d["id"], [model] if model else None, transform=tr((k, 0, 0), (0, 150, 0), (ROW_SCALE,) * 3),
                    active=d["tag"] != "edu")
        if d["tag"] == "edu":
            child["tag"] = "edu"
        row_children.append(child)
    row = obj("RowRoot", None, [obj("Row", [
        comp("SwipeControl"),
        comp("slider", swipeCtrl="/RowRoot/Row:SwipeControl", minXPos=0.0, maxXPos=round(ROW_SPACING * (n - 1), 4))],
        row_children, transform=tr((0, ROW_REST_Y, 0)))], transform=tr((0, 3.6, -3.0)))

    # The globe, with its own camera, far from the stage; one marker per dinosaur.
    markers = []
    targets = []
    for d in dinos:
        lat, lon = d["lived"]["lat"], d["lived"]["lon"]
        p = sphere_point(lat, lon)
        markers.append(obj(d["id"], [comp("MeshFilter", primitive="Sphere"),
                                     comp("MeshRenderer", materials=["res:Library/marker"])],
                           transform=tr(p, (0, 0, 0), (0.07, 0.07, 0.07))))
        # The globe's rotation that turns this place towards its camera: half a turn about y, the
        # latitude about x, the longitude back about y (world rotation of the innermost object).
        targets.append(obj(d["id"], None, [obj("Lat", None, [obj("Lon", None, transform=tr(rotation=(0, lon, 0)))],
                                               transform=tr(rotation=(lat, 0, 0)))],
                           transform=tr(rotation=(0, 180, 0))))
    globe = obj("Globe", [comp("MeshFilter", primitive="Sphere"), comp("MeshRenderer", materials=["res:Library/globe"]),
                          comp("gloLookAt", pointRoot="/Globe/Points")],
                [obj("Points", None, markers, transform=tr())], transform=tr((100, 0, 0), (0, 180, 0), (1, 1, 1)))
    # Far enough that the globe fits the corner's width too when the screen is 4:3 (the corner is
    # then taller than wide and the field of view is vertical).
    globe_cam = obj("GlobeCamera", [comp("Camera", clearFlags=3, fieldOfView=20, depth=1,
                                         rect=[0.01, 0.02, 0.16, 0.28])],
                    transform=tr((100, 0, -3.9)))

    # The entries: one per dinosaur, named by its key.
    entries = []
    for d in dinos:
        i = d["id"]
        fields = skip_none({
            "cSize": 1.0, "iLv": "/Canvas/Viewer/Info/Picture:Image", "sLv": item_picture(i),
            "GLLA": "/Globe:gloLookAt", "tPos": "/GlobeTargets/%s/Lat/Lon" % i,
            "obj": "/BaseDinos/" + i, "baseDinos": "/BaseDinos",
            "pos": ["/Stage/Turntable", "/Stage/Turntable/Stand"],
            "idle": sfx(i, "idle"), "roar": sfx(i, "roar"), "action": sfx(i, "action"),
            "tName": "/Canvas/Viewer/Info/Name:Text", "tDSClass": "/Canvas/Viewer/Info/DietClass:Text",
            "tDesc": "/Canvas/Viewer/Info/DescView/Viewport/Desc:Text",
            "mV": "/Voice:mainVoices", "BGM": "/BGM:AudioSource", "mVDesc": "/VDesc:mainVDesc",
            "BA": "/Main Camera/ActionButton:btn_action" if res_exists("Dino/ActionButton.prefab") else None})
        entries.append(obj(i, [comp("bDino", **fields)]))

    # The list page: a scroll view of item buttons, each with its picture and its name.
    items = []
    for k, d in enumerate(dinos):
        i = d["id"]
        pic = item_picture(i)
        item = obj(i, [image((1, 1, 1, 0.92)), comp("Button", onClick=[call("/Libs:mainLibs", "OpenItem", k)]),
                       comp("LibraryItemButton", index=k, image="/Canvas/List/Scroll/Viewport/Content/%s/Picture:Image" % i)],
                   [obj("Picture", [image((1, 1, 1, 1), False, pic, preserveAspect=True)],
                        transform=rect((0, 0.22), (1, 1), (0, -4), (-12, -8))),
                    obj(i, [text(d["name"], 16, 4),
                            comp("LangText", objNameAsKey=True, objNameAsVal=False, customVal="name")],
                        transform=rect((0, 0), (1, 0.22), (0, 2), (-8, 0)))],
                   transform={"type": "RectTransform"})
        if d["tag"] == "edu":
            item["tag"] = "edu"
        items.append(item)
    cols = 6
    list_page = obj("List", [image((0.93, 0.95, 0.97, 1))], [
        # Clear of the back button: a right-to-left title starts at this rect's right edge.
        obj("BLibs", ui_label("BLibs", value="Library", size=34, align=3), transform=rect((0, 1), (1, 1), (-60, -44), (-320, 60))),
        obj("Scroll", [comp("ScrollRect", content="/Canvas/List/Scroll/Viewport/Content",
                            viewport="/Canvas/List/Scroll/Viewport", horizontal=False, vertical=True, movementType=2)],
            [obj("Viewport", [image((1, 1, 1, 0.01)), comp("RectMask2D")],
                 [obj("Content", [comp("GridLayoutGroup", cellSize=[178, 178], spacing=[14, 14], constraint=1, childAlignment=1,
                                       constraintCount=cols, padding={"left": 10, "right": 10, "top": 10, "bottom": 10}),
                                  comp("ContentSizeFitter", verticalFit=2)],
                      items, transform=rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1)))],
                 transform=rect((0, 0), (1, 1)))],
            transform=rect((0, 0), (1, 1), (0, -36), (-80, -160))),
        button("Back", rect((1, 1), (1, 1), (-100, -44), (150, 52)), "Back", [call("/Back:bBackCtrlr", "bBackARVR")],
               color=(0.55, 0.2, 0.2, 1)),
    ], transform=rect((0, 0), (1, 1)))

    # The viewer page: the information panel on the right, the list and back buttons.
    vo_buttons = []
    for key, mode, x in (("BVoThird", 1, -62), ("BVoPre", 0, 62)):
        vo_buttons.append(obj(key + "Btn", [image((1, 1, 1, 0.01)), comp("Button", onClick=[call("/VDesc:mainVDesc", "pVDesc", mode),
                                                                                       call("/VDesc:mainVDesc", "activateBtnRO", True)])],
                              [obj("On", [image((0.16, 0.42, 0.62, 1), False)], transform=rect((0, 0), (1, 1))),
                               obj("Off", [image((0.62, 0.68, 0.74, 1), False)], transform=rect((0, 0), (1, 1))),
                               obj(key, ui_label(key, value=UI[key], size=15, align=4, color=(1, 1, 1, 1)), transform=rect((0, 0), (1, 1)))],
                              transform=rect((0.5, 0), (0.5, 0), (x, 30), (118, 44))))
    info = obj("Info", [image((1, 1, 1, 0.9))], [
        obj("Picture", [image((1, 1, 1, 1), False, preserveAspect=True)], transform=rect((0, 1), (0, 1), (62, -62), (104, 104))),
        obj("Name", [text("", 26, 3, fontStyle=1, resizeTextForBestFit=True, resizeTextMinSize=14, resizeTextMaxSize=26)],
            transform=rect((0, 1), (1, 1), (122, -22), (-130, 44), (0, 1))),
        obj("DietClass", [text("", 16, 3, (0.3, 0.36, 0.42, 1), resizeTextForBestFit=True, resizeTextMinSize=11, resizeTextMaxSize=16)],
            transform=rect((0, 1), (1, 1), (122, -68), (-130, 30), (0, 1))),
        obj("DescView", [comp("ScrollRect", content="/Canvas/Viewer/Info/DescView/Viewport/Desc",
                              viewport="/Canvas/Viewer/Info/DescView/Viewport", horizontal=False, vertical=True, movementType=2),
                         comp("Animator", controller="res:Animators/DescScrollView.controller")
                         if res_exists("Animators/DescScrollView.controller.json") else None],
            [obj("Viewport", [image((1, 1, 1, 0.01)), comp("RectMask2D")],
                 # The label is the content itself: its width comes from the anchors at once, which
                 # the right-to-left line breaking needs.
                 [obj("Desc", [text(" ", 18, 0, lineSpacing=1.1), comp("ContentSizeFitter", verticalFit=2)],
                      transform=rect((0, 1), (1, 1), (0, -4), (-8, 0), (0.5, 1)))],
                 transform=rect((0, 0), (1, 1)))],
            transform=rect((0, 1), (1, 1), (0, -122), (-28, 380), (0.5, 1))),
        obj("ReadOut", [image((0.16, 0.42, 0.62, 1)), comp("Button", onClick=[call("/VDesc:mainVDesc", "pVDesc", -1)])],
            [obj("BReadOut", ui_label("BReadOut", value="Read aloud", size=17, align=4, color=(1, 1, 1, 1)), transform=rect((0, 0), (1, 1)))],
            transform=rect((0.5, 0), (0.5, 0), (0, 30), (220, 44)), active=False),
        obj("Modes", None, vo_buttons, transform=rect((0, 0), (1, 1)), active=False),
    ], transform=rect((0.725, 0), (1, 1), (0, 0), (-12, -24), (0.5, 0.5)))
    # Within the panel's rect: left edge at 72.5 % of the width plus a margin.
    info["transform"]["anchoredPosition"] = [-6, 0]
    viewer_page = obj("Viewer", None, [
        info,
        button("ListButton", rect((0, 1), (0, 1), (110, -40), (180, 52)), "BLibs", [call("/Libs:mainLibs", "ShowList")]),
        button("Back", rect((0, 1), (0, 1), (300, -40), (150, 52)), "Back", [call("/Back:bBackCtrlr", "bBackARVR")],
               color=(0.55, 0.2, 0.2, 1)),
    ], transform=rect((0, 0), (1, 1)), active=False)

    # The disc stays still; the stand above it turns and scales with the dinosaur on it.
    stage = obj("Stage", None, [
        obj("Turntable", None, [
            obj("Disc", [comp("MeshFilter", primitive="Sphere"), comp("MeshRenderer", materials=["res:Library/turntable"])],
                transform=tr((0, 0, 0), (0, 0, 0), (3.0, 0.06, 3.0))),
            obj("Stand", None, transform=tr((0, 0.03, 0)))],
            transform=tr(stand_pos))], transform=tr())

    objects = [
        obj("Main Camera", [comp("Camera", clearFlags=2, backgroundColor=[0.80, 0.87, 0.93, 1], fieldOfView=40,
                                 nearClipPlane=0.1),
                            comp("AudioListener")],
            # The action button floats in front of the camera, at the top right of the stage.
            [{"template": "res:Dino/ActionButton", "overrides": {":Transform": {"position": [0.035, 0.075, 0.3]}}}]
            if res_exists("Dino/ActionButton.prefab") else None,
            tag="MainCamera", transform=tr((0, 1.55, -7.2), (7, 0, 0))),
        obj("Directional Light", [comp("Light", intensity=1.1)], transform=tr(rotation=(45, -30, 0))),
        stage,
        obj("BaseDinos", None, base, transform=tr((stand_pos[0], stand_pos[1] + 0.03, stand_pos[2]))),
        row,
        globe, globe_cam,
        obj("GlobeTargets", None, targets, transform=tr()),
        obj("Entries", None, entries),
        obj("Voice", [comp("AudioSource", playOnAwake=False), comp("mainVoices", aSource="/Voice:AudioSource")]),
        obj("BGM", [comp("AudioSource", **skip_none({
            "clip": "res:!TesselKit/Audio/BGM/menu_theme" if res_exists("!TesselKit/Audio/BGM/menu_theme.ogg") else None,
            "loop": True, "volume": 0.5, "playOnAwake": True}))]),
        obj("VDesc", [comp("AudioSource", playOnAwake=False),
                      comp("mainVDesc", **skip_none({
                          "langCtrl": "/Libs:mainLangLib", "btnRO": "/Canvas/Viewer/Info/ReadOut",
                          "btnRM": "/Canvas/Viewer/Info/Modes", "isDescPanelExpanded": True,
                          "voBtns": [{}, {"btnOn": "/Canvas/Viewer/Info/Modes/BVoThirdBtn/On", "btnOff": "/Canvas/Viewer/Info/Modes/BVoThirdBtn/Off"},
                                     {"btnOn": "/Canvas/Viewer/Info/Modes/BVoPreBtn/On", "btnOff": "/Canvas/Viewer/Info/Modes/BVoPreBtn/Off"}],
                          "aScrView": "/Canvas/Viewer/Info/DescView:Animator" if res_exists("Animators/DescScrollView.controller.json") else None}))]),
        canvas([list_page, viewer_page]),
        obj("Libs", [comp("mainLangLib", dino_desc="/Canvas/Viewer/Info/DescView/Viewport/Desc:Text",
                          lv="/Canvas/Viewer/Info/Picture:Image"),
                     comp("mainLibs", listPage="/Canvas/List", viewerPage="/Canvas/Viewer", swipe="/RowRoot/Row:SwipeControl")]),
        obj("LibraryContent", [comp("LibraryContentManager", libMenuRoot="/Canvas/List/Scroll/Viewport/Content")]),
        obj("Back", [comp("bBackCtrlr", bMode=1, scName="dino_loading_AR")]),
    ] + common_objects(2)
    # Drop components left out for lack of content.
    strip_none(objects)
    return {"objects": objects}


def strip_none(objects):
    for o in objects:
        if "components" in o:
            o["components"] = [c for c in o["components"] if c]
            if not o["components"]:
                del o["components"]
        strip_none(o.get("children", []))


# ---- dino_holo -----------------------------------------------------------------------------------

# The four copies around the middle of the screen, each seen from another side and turned so
# that the pyramid's faces show them upright.
HOLO_COPIES = [
    ("Front", (0, -1.55, 0), (0, 0, 180), 0),
    ("Right", (1.55, 0, 0), (0, 0, -90), 90),
    ("Back", (0, 1.55, 0), (0, 0, 0), 180),
    ("Left", (-1.55, 0, 0), (0, 0, 90), 270),
]


def holo_scene(dinos):
    entries = []
    for d in dinos:
        i = d["id"]
        copies = []
        for name, p, spin, side in HOLO_COPIES:
            ctl = controller(i)
            comps = [comp("Animator", controller=ctl)] if ctl else None
            # Each copy shows the dinosaur from another side.
            copies.append(obj(name, None, [obj("Turn", None, [obj(i + "_" + name.lower(), comps, model_body(i), transform=tr())],
                                               transform=tr((0, -0.45, 0), (0, side + 90, 0), (HOLO_SCALE,) * 3))],
                              transform=tr(p, spin)))
        action = comp("dinoHolo_action", **skip_none({
            "aSource": "/Dinos/%s:AudioSource" % i,
            "cObjs": ["/Dinos/%s/Copies/%s/Turn/%s_%s:Animator" % (i, c[0], i, c[0].lower()) for c in HOLO_COPIES] if controller(i) else None,
            "idle": sfx(i, "idle"), "roar": sfx(i, "roar"), "action": sfx(i, "action"),
            "a1": sfx(i, "action"), "a2": sfx(i, "roar")}))
        e = obj(i, [comp("AudioSource", playOnAwake=False), comp("BoxCollider", size=[4.6, 4.6, 1.0]), action],
                [obj("Copies", None, copies, transform=tr(), active=False)], active=False, transform=tr())
        if d["tag"] == "edu":
            e["tag"] = "edu"
        entries.append(e)
    objects = [
        obj("Main Camera", [comp("Camera", orthographic=True, orthographicSize=3.1, clearFlags=2,
                                 backgroundColor=[0, 0, 0, 1]), comp("AudioListener")],
            tag="MainCamera", transform=tr((0, 0, -10))),
        obj("Directional Light", [comp("Light", intensity=1.15)], transform=tr(rotation=(30, 20, 0))),
        obj("Dinos", None, entries, transform=tr()),
        obj("Holo", [comp("dinoHolo", dinoRoot="/Dinos", dinos=["/Dinos/" + d["id"] for d in dinos])]),
        canvas([
            button("Prev", rect((0, 0), (0, 0), (90, 44), (150, 56)), "BPrev", [call("/Holo:dinoHolo", "PrevDino")],
                   color=(0.2, 0.2, 0.2, 1)),
            button("Next", rect((1, 0), (1, 0), (-90, 44), (150, 56)), "BNext", [call("/Holo:dinoHolo", "NextDino")],
                   color=(0.2, 0.2, 0.2, 1)),
            button("Back", rect((0, 1), (0, 1), (90, -40), (150, 52)), "Back", [call("/Back:bBackCtrlr", "bBackARVR")],
                   color=(0.35, 0.1, 0.1, 1)),
        ]),
        obj("Back", [comp("bBackCtrlr", bMode=1, scName="dino_loading_AR")]),
    ] + common_objects(3)
    strip_none(objects)
    return {"objects": objects}


def loading_libs_scene():
    return {"objects": [
        obj("Main Camera", [comp("Camera", clearFlags=2, backgroundColor=[1, 1, 1, 1])], tag="MainCamera"),
        canvas([obj("p_wait", [text("Please wait ...", 26, 4, (0.35, 0.35, 0.35, 1))], transform=rect((0, 0), (1, 1)))]),
        obj("Loading", [comp("tLang", uText="/Canvas/p_wait:Text", SCName="dino_libs")]),
    ]}


# ---- output --------------------------------------------------------------------------------------

def dump(scene):
    return json.dumps(scene, ensure_ascii=False, indent=1, sort_keys=False) + "\n"


def materials():
    return {
        "Library/globe.mat": {"shader": "Standard", "color": [1, 1, 1, 1], "textures": {"_MainTex": "res:Library/globe"}},
        "Library/marker.mat": {"shader": "Unlit/Color", "color": [0.95, 0.15, 0.12, 1]},
        "Library/turntable.mat": {"shader": "Standard", "color": [0.55, 0.5, 0.44, 1]},
    }


def outputs():
    dinos = dinosaurs()
    out = {
        os.path.join(CONTENT, "scenes", "dino_libs.json"): dump(libs_scene(dinos)).encode("utf-8"),
        os.path.join(CONTENT, "scenes", "dino_holo.json"): dump(holo_scene(dinos)).encode("utf-8"),
        os.path.join(CONTENT, "scenes", "dino_loading_libs.json"): dump(loading_libs_scene()).encode("utf-8"),
        os.path.join(RES, "Library", "globe.png"): globe_png(),
    }
    for rel, m in materials().items():
        out[os.path.join(RES, rel)] = (json.dumps(m, indent=1) + "\n").encode("utf-8")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 when a file is out of date")
    args = ap.parse_args()
    stale = 0
    for path, data in sorted(outputs().items()):
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old == data:
            continue
        stale += 1
        if args.check:
            print("out of date: " + os.path.relpath(path, ROOT))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
        print("wrote " + os.path.relpath(path, ROOT))
    return 1 if args.check and stale else 0


if __name__ == "__main__":
    sys.exit(main())
