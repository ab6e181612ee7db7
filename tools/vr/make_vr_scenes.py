#!/usr/bin/env python3
"""Writes the VR scenes (the menu and one landscape per dinosaur) and their materials.

    tools/vr/make_vr_scenes.py            # content/scenes/dino_vr_menu.json, dino_vr1..5.json,
                                          # content/Resources/VR/*.mat

Every landscape is built from the engine's simple meshes (cubes, spheres, quads) placed by a
seeded random stream, so the output is the same on every run. World units are metres; the
models are scaled from the real sizes in their own extras. An Animator is added for a model only
when its controller exists in content/Resources/Animators.
"""
import json
import math
import os
import random
import struct
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
RES = os.path.join(CONTENT, "Resources")
CAM = "/CBCam/CameraHome/Main Camera"

# (scene, dinosaur id, title, sky, ground, landscape, distance, height above ground)
SCENES = [
    ("dino_vr1", "dimorphodon", "Dimorphodon", [0.55, 0.78, 0.95, 1], [0.86, 0.78, 0.55, 1], "coast", 5, 2.8),
    ("dino_vr2", "brachiosaurus", "Brachiosaurus", [0.62, 0.8, 0.92, 1], [0.3, 0.52, 0.22, 1], "forest", 40, 0),
    ("dino_vr3", "giganotosaurus", "Giganotosaurus", [0.95, 0.74, 0.5, 1], [0.72, 0.45, 0.26, 1], "desert", 18, 0),
    ("dino_vr4", "triceratops", "Triceratops", [0.7, 0.86, 0.95, 1], [0.45, 0.66, 0.3, 1], "meadow", 12, 0),
    ("dino_vr5", "tyrannosaurus", "T. rex", [0.55, 0.6, 0.7, 1], [0.28, 0.25, 0.22, 1], "volcano", 18, 0),
]

MATERIALS = {
    "trunk": [0.4, 0.27, 0.16, 1], "leaves": [0.18, 0.45, 0.18, 1], "pine": [0.12, 0.36, 0.2, 1],
    "rock": [0.5, 0.48, 0.46, 1], "redrock": [0.62, 0.36, 0.22, 1], "sea": [0.16, 0.45, 0.7, 1],
    "lake": [0.25, 0.55, 0.75, 1], "fern": [0.3, 0.6, 0.22, 1], "flower": [0.95, 0.85, 0.3, 1],
    "mountain": [0.45, 0.5, 0.58, 1], "lava": [1.0, 0.45, 0.1, 1], "ash": [0.2, 0.18, 0.17, 1],
    "cactus": [0.35, 0.55, 0.3, 1], "panel": [0.12, 0.2, 0.3, 1], "button": [0.95, 0.75, 0.2, 1],
}


def sfx(name):
    return "res:!TesselKit/Audio/SFX/" + name


def mat_ref(name):
    return "res:VR/" + name


def write_materials():
    os.makedirs(os.path.join(RES, "VR"), exist_ok=True)
    mats = dict(MATERIALS)
    for scene, _, _, _, ground, _, _, _ in SCENES:
        mats["ground_" + scene] = ground
    for name, colour in sorted(mats.items()):
        body = {"shader": "Standard", "color": colour}
        if name == "lava":
            body["colors"] = {"_EmissionColor": [0.9, 0.35, 0.05, 1]}
        put(os.path.join(RES, "VR", name + ".mat"), body)
    put(os.path.join(RES, "VR", "reticle.mat"), {"shader": "Unlit/Color", "color": [1, 1, 1, 0.9]})
    put(os.path.join(RES, "VR", "highlight.mat"), {"shader": "Unlit/Transparent", "color": [1, 1, 1, 0]})


def put(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def model_extras(dino_id):
    with open(os.path.join(RES, "Models", dino_id + ".glb"), "rb") as f:
        b = f.read()
    length = struct.unpack("<I", b[12:16])[0]
    doc = json.loads(b[20:20 + length])
    return doc["nodes"][doc["scenes"][0]["nodes"][0]].get("extras", {})


def has_controller(dino_id):
    return os.path.exists(os.path.join(RES, "Animators", dino_id + ".controller.json"))


def obj(name, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), components=None, children=None, **extra):
    o = {"name": name, "transform": {"position": list(position), "rotation": list(rotation), "scale": list(scale)}}
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


def shape(name, primitive, material, position, scale=(1, 1, 1), rotation=(0, 0, 0)):
    return obj(name, position, rotation, scale, [
        {"type": "MeshFilter", "fields": {"primitive": primitive}},
        {"type": "MeshRenderer", "fields": {"materials": [mat_ref(material)]}}])


def r2(v):
    return [round(x, 3) for x in v]


def tree(rnd, name, x, z, kind):
    h = rnd.uniform(3, 6) if kind != "tall" else rnd.uniform(9, 14)
    parts = [shape("Trunk", "Cube", "trunk", (0, h / 2, 0), (0.35 * h / 4, h, 0.35 * h / 4))]
    crown = "pine" if kind == "tall" else "leaves"
    parts.append(shape("Crown", "Sphere", crown, (0, h, 0), r2((h * 0.5, h * 0.6, h * 0.5))))
    return obj(name, r2((x, 0, z)), (0, round(rnd.uniform(0, 360), 1), 0), children=parts)


def ring(rnd, count, rmin, rmax, keep_clear):
    """Points around the viewer, away from the dinosaur's corridor ahead."""
    out = []
    while len(out) < count:
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(rmin, rmax)
        x, z = r * math.sin(a), r * math.cos(a)
        if keep_clear(x, z):
            continue
        out.append((x, z))
    return out


def landscape(kind, scene, distance, rnd):
    items = [shape("Ground", "Cube", "ground_" + scene, (0, -0.5, 0), (600, 1, 600))]
    clear = lambda x, z: (abs(x) < distance * 0.35 + 3 and -4 < z < distance * 1.5) or x * x + z * z < 16
    mountains = []
    for i in range(9):
        a = 2 * math.pi * i / 9 + rnd.uniform(-0.2, 0.2)
        r = rnd.uniform(180, 240)
        size = rnd.uniform(60, 120)
        mountains.append(shape("Mountain%d" % i, "Sphere", "mountain" if kind != "desert" else "redrock",
                               r2((r * math.sin(a), -size * 0.25, r * math.cos(a))), r2((size * 1.6, size, size * 1.4))))
    items.append(obj("Mountains", children=mountains))
    props = []
    if kind == "coast":
        props.append(shape("Sea", "Quad", "sea", (0, 0.02, 140), (600, 240, 1), (90, 0, 0)))
        for i, (x, z) in enumerate(ring(rnd, 14, 6, 40, lambda x, z: z > 15 or clear(x, z))):
            s = rnd.uniform(1, 4)
            props.append(shape("Rock%d" % i, "Sphere", "rock", r2((x, s * 0.2, z)), r2((s * 1.3, s * 0.8, s))))
        for i, (x, z) in enumerate(ring(rnd, 6, 10, 30, lambda x, z: z > 12 or clear(x, z))):
            props.append(tree(rnd, "Palm%d" % i, x, z, "small"))
    elif kind == "forest":
        for i, (x, z) in enumerate(ring(rnd, 40, 12, 110, clear)):
            props.append(tree(rnd, "Tree%d" % i, x, z, "tall"))
        for i, (x, z) in enumerate(ring(rnd, 20, 5, 40, clear)):
            s = rnd.uniform(0.6, 1.4)
            props.append(shape("Fern%d" % i, "Sphere", "fern", r2((x, s * 0.3, z)), r2((s * 1.5, s * 0.6, s * 1.5))))
    elif kind == "desert":
        for i, (x, z) in enumerate(ring(rnd, 22, 8, 90, clear)):
            s = rnd.uniform(1.5, 7)
            props.append(shape("Rock%d" % i, "Cube", "redrock", r2((x, s * 0.4, z)), r2((s, s * 0.9, s * 1.2)),
                               (0, round(rnd.uniform(0, 90), 1), round(rnd.uniform(-8, 8), 1))))
        for i, (x, z) in enumerate(ring(rnd, 8, 8, 40, clear)):
            h = rnd.uniform(2, 3.5)
            props.append(shape("Cactus%d" % i, "Cube", "cactus", r2((x, h / 2, z)), r2((0.5, h, 0.5))))
    elif kind == "meadow":
        props.append(shape("Lake", "Quad", "lake", (-30, 0.02, 35), (40, 25, 1), (90, 0, 0)))
        for i, (x, z) in enumerate(ring(rnd, 30, 6, 60, clear)):
            s = rnd.uniform(0.4, 1.0)
            props.append(shape("Bush%d" % i, "Sphere", "fern", r2((x, s * 0.35, z)), r2((s * 1.6, s * 0.8, s * 1.6))))
        for i, (x, z) in enumerate(ring(rnd, 26, 4, 30, clear)):
            props.append(shape("Flower%d" % i, "Sphere", "flower", r2((x, 0.25, z)), (0.25, 0.25, 0.25)))
        for i, (x, z) in enumerate(ring(rnd, 10, 25, 90, clear)):
            props.append(tree(rnd, "Tree%d" % i, x, z, "small"))
    elif kind == "volcano":
        props.append(shape("Volcano", "Sphere", "ash", (40, -10, 150), (120, 80, 110)))
        props.append(shape("Crater", "Sphere", "lava", (40, 29, 150), (22, 6, 20)))
        for i, (x, z) in enumerate(ring(rnd, 18, 8, 90, clear)):
            s = rnd.uniform(1, 5)
            props.append(shape("Rock%d" % i, "Sphere", "rock", r2((x, s * 0.2, z)), r2((s * 1.4, s * 0.7, s))))
        for i, (x, z) in enumerate(ring(rnd, 14, 15, 80, clear)):
            props.append(tree(rnd, "Tree%d" % i, x, z, "small"))
    items.append(obj("Props", children=props))
    items.append(obj("Sun", (0, 0, 0), (50, -30, 0), components=[
        {"type": "Light", "fields": {"type": 1, "color": [1, 0.96, 0.88, 1], "intensity": 1.1}}]))
    return items


def camera_rig(sky, camera_active=True):
    reticle = shape("Reticle", "Sphere", "reticle", (0, 0, 1.5), (0.012, 0.012, 0.012))
    camera = obj("Main Camera", tag="MainCamera", active=camera_active, components=[
        {"type": "Camera", "fields": {"clearFlags": 2, "backgroundColor": sky, "fieldOfView": 70,
                                      "nearClipPlane": 0.1, "farClipPlane": 1000}},
        {"type": "AudioListener"}], children=[reticle])
    controller = obj("GyroController", components=[{"type": "GyroController", "fields": {
        "_camObject": CAM + ":Transform", "_defaultParent": "/CBCam/CameraHome:Transform",
        "_gyroParent": "/CBCam/GyroParent:Transform"}}])
    home = obj("CameraHome", (0, 1.7, 0), children=[camera, controller])
    return obj("CBCam", children=[obj("GyroParent", (0, 1.7, 0)), home])


def stereo():
    eye = lambda name, side: {"name": name, "transform": {
        "type": "RectTransform", "anchorMin": [side, 0.5], "anchorMax": [side, 0.5], "pivot": [side, 0.5],
        "anchoredPosition": [0, 0], "sizeDelta": [640, 720]},
        "components": [{"type": "RawImage", "fields": {"raycastTarget": False}}]}
    canvas = {"name": "StereoCanvas", "transform": {"type": "RectTransform"},
              "components": [{"type": "Canvas", "fields": {"renderMode": 0, "sortingOrder": 0}}],
              "children": [{"name": "Stereo", "transform": {"type": "RectTransform", "anchorMin": [0, 0],
                                                             "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                            "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 1], "raycastTarget": False}}],
                            "children": [eye("LeftEye", 0), eye("RightEye", 1)]}]}
    view = obj("StereoscopicView", components=[{"type": "StereoscopicView", "fields": {
        "_isActivateOnStart": True, "_canvas": "/StereoCanvas:RectTransform", "_camera": CAM + ":Camera",
        "_stereoscopicView": "/StereoCanvas/Stereo", "_leftEye": "/StereoCanvas/Stereo/LeftEye:RawImage",
        "_rightEye": "/StereoCanvas/Stereo/RightEye:RawImage"}}])
    return [canvas, view]


def common(sky, camera_active=True):
    return [
        camera_rig(sky, camera_active),
        obj("GazePointer", components=[{"type": "gyPointer", "fields": {"cam": CAM + ":Transform", "delayDetik": 2}}]),
        *stereo(),
        obj("mainVRMode", components=[{"type": "mainVRMode"}]),
        obj("FirebaseDetectScene", components=[{"type": "FirebaseDetectScene"}]),
        obj("ScreenLogger", components=[{"type": "ScreenLogger", "fields": {"type": 1}}]),
    ]


def model(name, dino_id, metres, position, yaw, extra=None, skeleton=False):
    """The model at its real size: the scale sits on a parent, because the models' controllers
    animate the scale of the object they are on (their size layer)."""
    ex = model_extras(dino_id)
    s = round(metres / (ex["length_m"] if "wingspan_m" not in ex else ex["wingspan_m"]) * ex["metres_per_unit"], 3)
    comps = [{"type": "ModelInstance", "fields": {"model": "res:Models/" + dino_id + ("_skeleton" if skeleton else "")}}]
    if extra:
        comps += extra
    return obj(name, r2(position), (0, yaw, 0), (s, s, s), children=[obj("Model", components=comps)])


def gaze_button(name, position, size, material, component, faces=()):
    """A gaze button: a collider tagged "VRBTN" at scale 1 (the bird view scales its parent), its
    highlight as the first child, then its body and faces."""
    w, h, d = size
    children = [shape("Highlight", "Quad", "highlight", (0, 0, -d / 2 - 0.02), (w, h, 1)),
                shape("Body", "Cube", material, (0, 0, 0), size)] + list(faces)
    return obj(name, position, components=[{"type": "BoxCollider", "fields": {"size": list(size)}}, component],
               children=children, tag="VRBTN")


def gaze_entry(index, scene, title, dino_id, yaw):
    r, a = 6.0, math.radians(yaw)
    button = gaze_button("BTN_1", (0, 0, 0), (1.6, 1.0, 0.1), "panel",
                         {"type": "btn_vrScene", "fields": {"menu": "/VRMenu:vrMenu", "scName": scene}})
    label = obj("Label", (0, -0.7, -0.1), components=[{"type": "TextMesh", "fields": {
        "text": title, "fontSize": 48, "characterSize": 0.05, "anchor": 4, "alignment": 1, "color": [1, 1, 1, 1]}}])
    preview = model("Preview", dino_id, 1.3, (0, 0.55, 0), 200)
    return obj("Entry%d" % index, r2((r * math.sin(a), 1.7, r * math.cos(a))), (0, yaw, 0), children=[button, label, preview])


def menu_scene():
    entries = [gaze_entry(i + 1, s[0], s[2], s[1], -44 + 22 * i) for i, s in enumerate(SCENES)]
    title = obj("Title", (0, 3.2, 6.5), components=[{"type": "TextMesh", "fields": {
        "text": "Look at a dinosaur to visit it", "fontSize": 48, "characterSize": 0.06, "anchor": 4,
        "alignment": 1, "color": [1, 1, 1, 1]}}])
    objects = common([0.1, 0.14, 0.22, 1], camera_active=False)
    objects += [obj("VRMenu", components=[{"type": "vrMenu", "fields": {"cam": CAM}}]),
                obj("Music", components=[{"type": "ScenePlayAudio", "fields": {"audioType": 1, "audioName": "menu_theme"}}]),
                obj("Menu", children=entries + [title]),
                shape("Floor", "Cube", "panel", (0, -0.5, 0), (60, 1, 60)),
                obj("Sun", (0, 0, 0), (50, -30, 0), components=[{"type": "Light", "fields": {"type": 1, "intensity": 1}}])]
    return {"objects": objects}


def dino_scene(scene, dino_id, title, sky, ground, kind, distance, lift):
    rnd = random.Random(scene)
    ex = model_extras(dino_id)
    size = ex.get("wingspan_m", ex["length_m"])
    objects = common(sky) + landscape(kind, scene, distance, rnd)
    objects.append(obj("bBackCtrlr", components=[{"type": "bBackCtrlr", "fields": {"bMode": 0, "scName": "dino_loading_AR"}}]))
    # No music here: the landscape's own sound, the dinosaur breathing (the T-rex has its own mix).
    objects.append(obj("Music", components=[{"type": "ScenePlayAudio", "fields": {"audioType": 1, "audioName": ""}}]))
    if dino_id != "tyrannosaurus":
        objects.append(obj("Ambience", components=[{"type": "AudioSource", "fields": {
            "clip": sfx(dino_id + "_idle"), "loop": True, "playOnAwake": True, "volume": 0.7}}]))
    animator = [{"type": "Animator", "fields": {"controller": "res:Animators/%s.controller" % dino_id}}] if has_controller(dino_id) else []
    if dino_id != "tyrannosaurus":
        objects.append(model("Dinosaur", dino_id, size, (0, lift, distance), 180, animator))
        return {"objects": objects}
    # The T-rex: skin and skeleton under one parent, the ambient animation and sounds, and the two
    # gaze buttons on a panel to the left.
    clip = [{"type": "Animation", "fields": {"playAutomatically": False, "wrapMode": 1}}]
    trex = obj("Trex", (0, 0, distance), (0, 180, 0), components=[
        {"type": "trex_anim", "fields": {"anims": ["tyrannosaurus_idle", "tyrannosaurus_roar"], "anim": "/Trex/Skin/Model:Animation"}},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        {"type": "trex_sfx", "fields": {"aSource": "/Trex:AudioSource",
                                        "auds": [sfx(dino_id + k) for k in ("_idle", "_roar", "_action")]}}],
        children=[model("Skin", dino_id, size, (0, 0, 0), 0, clip), model("Skeleton", dino_id, size, (0, 0, 0), 0, clip, True)])
    face = lambda name, text, active: obj(name, (0, 0, -0.35), active=active, components=[{"type": "TextMesh", "fields": {
        "text": text, "fontSize": 48, "characterSize": 0.22, "anchor": 4, "alignment": 1, "color": [0.1, 0.1, 0.1, 1]}}])
    skin = gaze_button("BTN_1", (0, 2, 0), (7, 3, 0.5), "button", {"type": "trex_btn", "fields": {
        "trexSkin": "/Trex/Skin/Model", "trexSkele": "/Trex/Skeleton/Model",
        "bSkin": "/Buttons/BTN_1/Skeleton view", "bSkel": "/Buttons/BTN_1/Skin view"}},
        [face("Skeleton view", "Skeleton", True), face("Skin view", "Skin", False)])
    view = gaze_button("BTN_2", (0, -2, 0), (7, 3, 0.5), "button", {"type": "trex_view", "fields": {
        "bBird": "/Buttons/BTN_2/Bird view", "bNorm": "/Buttons/BTN_2/Ground view", "CBCam": "/CBCam:Transform"}},
        [face("Bird view", "Bird view", True), face("Ground view", "Ground", False)])
    # The panel's place is where the bird view's descent brings it back to.
    objects.append(obj("Buttons", (-45, 6, 8), (0, -80, 0), (1, 1, 1), children=[skin, view]))
    objects.append(trex)
    return {"objects": objects}


def main():
    write_materials()
    put(os.path.join(CONTENT, "scenes", "dino_vr_menu.json"), menu_scene())
    for s in SCENES:
        put(os.path.join(CONTENT, "scenes", s[0] + ".json"), dino_scene(*s))
    print("wrote the VR menu, %d dinosaur scenes and their materials" % len(SCENES))


if __name__ == "__main__":
    sys.exit(main())
