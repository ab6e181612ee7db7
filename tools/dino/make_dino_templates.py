#!/usr/bin/env python3
"""Writes the object templates of the selected dinosaur's controls and of every dinosaur.

content/Resources/Dino/DinoControls.prefab   the shared controls (one overlay canvas)
content/Resources/Dino/ActionButton.prefab   the action button, a collider button for the AR camera
content/Resources/Dino/SizeFigure.prefab     the human figure of the size comparison
content/Resources/Dino/Dinos/<id>.prefab     one per dinosaur of content/dinosaurs.json

Sizes come from the extras of each model's root node (content/Resources/Models/<id>.glb); the
controller and the sound clips are referenced when their files exist. Standard library only;
the output carries no time stamps. --check writes nothing and exits 1 when a file is out of date.
"""
import argparse
import json
import re
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"
RES = CONTENT / "Resources"
OUT = RES / "Dino"

WHITE = [1, 1, 1, 1]
BUTTON = [0.13, 0.42, 0.36, 0.92]


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": list(pivot),
                "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def lang_text(key):
    """The label's text in the current language: the "ui" text of `key`."""
    return {"type": "LangText", "fields": {"objNameAsVal": False, "customVal": key}}


def label(name, text, size=(120, 30), pos=(0, -62), font=20, active=True, children=None, key=None):
    o = {"name": name, "transform": rect(pos=pos, size=size),
         "components": [{"type": "Text", "fields": {"text": text, "fontSize": font, "alignment": 4, "color": WHITE,
                                                     "raycastTarget": False}}]}
    if key:
        o["components"].append(lang_text(key))
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


C = "/DinoControls/Canvas"
MENU = C + "/InfoMenu"
PLACES = C + "/Places"
# Right-hand column of the floating buttons (reference 1280 x 720); the fun-fact button first,
# since it is always shown and the follower watches the first one.
COLUMN = [("FunFact", 195), ("Compare", 65), ("Drive", -65), ("Skeleton", -195)]
RIGHT = (1, 0.5)


ICONS = RES / "Icons"


def icon(name):
    """The picture of a control, when the icon tool has drawn it."""
    return f"res:Icons/{name}" if (ICONS / f"{name}.png").exists() else None


def image(color, picture=None, **more):
    fields = {"color": color}
    if picture:
        fields["sprite"] = picture
    fields.update(more)
    return fields


def icon_child(name, pos=(0, 0)):
    """The control's picture above its face, or nothing while the icon tool has not drawn it."""
    picture = icon(name)
    if not picture:
        return []
    return [{"name": "Icon", "transform": rect(pos=pos, size=(64, 64)),
             "components": [{"type": "Image", "fields": image(WHITE, picture, raycastTarget=False)}]}]


def button(name, pos, method_target, method, children, extra=None, active=True):
    comps = [{"type": "Image", "fields": image(BUTTON)},
             {"type": "Button", "fields": {"targetGraphic": f"{MENU}/{name}:Image",
                                           "onClick": [{"target": method_target, "method": method}]}}]
    if extra:
        comps.append(extra)
    o = {"name": name, "transform": rect(anchor=RIGHT, pos=(-80, pos), size=(96, 96)), "components": comps,
         "children": children}
    if not active:
        o["active"] = False
    return o


def controls():
    pos = dict(COLUMN)
    menu_children = [
        button("FunFact", pos["FunFact"], f"{MENU}/FunFact:btn_FFact", "bFFact",
               icon_child("funfact") + [label("Label", "Fun fact", key="FFact")],
               {"type": "btn_FFact", "fields": {"PFFact": f"{C}/FunFactPanel", "fFact": f"{C}/FunFactPanel/Text:Text",
                                                "ren": f"{MENU}/FunFact:Image"}}),
        # The first child of the comparison button is its "open" mark.
        button("Compare", pos["Compare"], f"{MENU}/Compare:btn_comparison", "bCompare",
               [{"name": "Open", "active": False, "transform": rect(size=(108, 108)),
                 "components": [{"type": "Image", "fields": {"color": [1, 0.85, 0.2, 0.55], "raycastTarget": False}}]}]
               + icon_child("compare") + [label("Label", "Compare", key="Comp")],
               {"type": "btn_comparison", "fields": {}}),
        button("Drive", pos["Drive"], f"{MENU}/Drive:btn_drive", "ToggleDriveMode",
               # The faces: each a label with its picture above it.
               [label("Start", "Drive", key="Drive", children=icon_child("drive", (0, 62))),
                label("Stop", "Stop", active=False, children=icon_child("stop", (0, 62)))],
               {"type": "btn_drive", "fields": {
                   "iBtns": [f"{C}/Joystick/Container:Image", f"{C}/Joystick/Container/Knob:Image"],
                   "dStart": f"{MENU}/Drive/Start", "dStop": f"{MENU}/Drive/Stop", "sMFollow": f"{C}:smFllow"}},
               active=False),
        button("Skeleton", pos["Skeleton"], f"{C}:btn_skeleton", "bSkele",
               icon_child("skeleton") + [label("Label", "Skeleton", key="Skele")], active=False),
    ]
    places = [{"name": n, "transform": rect(anchor=RIGHT, pos=(-80, y), size=(96, 96))} for n, y in COLUMN]
    places.append({"name": "Base", "transform": rect(anchor=(1, 0), pos=(-80, -120), size=(96, 96))})
    order = [n for n, _ in COLUMN]
    canvas = {
        "name": "Canvas", "transform": {"type": "RectTransform"},
        "components": [
            {"type": "Canvas", "fields": {"renderMode": 0, "sortingOrder": 20}},
            {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [1280, 720],
                                                "matchWidthOrHeight": 0.5}},
            {"type": "btn_skeleton", "fields": {"gBSkele": f"{MENU}/Skeleton", "tempDrve": f"{MENU}/Drive",
                                                "sMFollow": f"{C}:smFllow"}},
            {"type": "smFllow", "fields": {"objPos": [f"{MENU}/{n}" for n in order],
                                           "targetPos": [f"{PLACES}/{n}" for n in order], "basePos": f"{PLACES}/Base"}},
        ],
        "children": [
            {"name": "Places", "transform": rect(stretch=True), "children": places},
            {"name": "InfoMenu", "active": False, "transform": rect(stretch=True), "children": menu_children},
            {"name": "FunFactPanel", "active": False, "transform": rect(anchor=(0.5, 1), pos=(-60, -140), size=(760, 230)),
             "components": [{"type": "Image", "fields": {"color": [0.05, 0.12, 0.1, 0.82]}}],
             "children": [{"name": "Text", "transform": rect(size=(720, 200)),
                           "components": [{"type": "Text", "fields": {"text": " ", "fontSize": 24, "color": WHITE,
                                                                       "raycastTarget": False}}]}]},
            # Its images are enabled only in drive mode, so it takes touches only then.
            {"name": "Joystick", "tag": "GameController", "transform": rect(anchor=(0, 0), pos=(40, 40), size=(240, 240),
                                                                          pivot=(0, 0)),
             "components": [{"type": "VJHandler", "fields": {"jsContainer": f"{C}/Joystick/Container:Image",
                                                              "joystick": f"{C}/Joystick/Container/Knob:Image"}}],
             "children": [{"name": "Container", "transform": rect(stretch=True, pivot=(0, 0)),
                           "components": [{"type": "Image", "enabled": False,
                                           "fields": image([1, 1, 1, 0.25 if not icon("joystick") else 0.8], icon("joystick"))}],
                           "children": [{"name": "Knob", "transform": rect(size=(96, 96)),
                                         "components": [{"type": "Image", "enabled": False,
                                                         "fields": image([1, 1, 1, 0.7], icon("knob"), raycastTarget=False)}]}]}]},
        ],
    }
    return {"name": "DinoControls", "children": [canvas]}


def on_layer(obj, layer):
    """Puts an object and everything below it on a layer."""
    obj["layer"] = layer
    for child in obj.get("children", []):
        on_layer(child, layer)
    return obj


UI_LAYER = 5


def action_button():
    # A flat button held in front of the AR camera (lower right); a press on its collider arms
    # it and the release plays the next action. On the interface layer: a scene's interface
    # camera draws it, so photos of the camera's view leave it out.
    def cube(name, pos, scale, material, active=True):
        o = {"name": name, "transform": {"position": pos, "scale": scale},
             "components": [{"type": "MeshFilter", "fields": {"primitive": "Cube"}},
                            {"type": "MeshRenderer", "fields": {"materials": [f"res:Dino/Materials/{material}"]}}]}
        if not active:
            o["active"] = False
        return o
    return on_layer({
        # Right of the middle, high enough that its label stays on screen.
        "name": "ActionButton", "transform": {"position": [0.09, -0.075, 0.3]},
        "components": [
            {"type": "BoxCollider", "fields": {"size": [0.05, 0.05, 0.006]}},
            {"type": "btn_action", "fields": {"AAct": "/ActionButton/Playing"}},
        ],
        "children": [
            cube("Face", [0, 0, 0], [0.05, 0.05, 0.004], "ActionButton"),
            *([{"name": "Icon", "transform": {"position": [0, 0, -0.0025], "scale": [0.034, 0.034, 0.034]},
                "components": [{"type": "SpriteRenderer", "fields": {"sprite": icon("action")}}]}] if icon("action") else []),
            {"name": "Label", "transform": {"position": [0, -0.032 if icon("action") else 0, -0.003]},
             "components": [{"type": "TextMesh", "fields": {"text": "Action", "characterSize": 0.0025, "anchor": 4,
                                                             "alignment": 1, "fontSize": 48}}, lang_text("Act")]},
            cube("Playing", [0, 0, 0.001], [0.058, 0.058, 0.002], "ActionPlaying", active=False),
        ],
    }, UI_LAYER)


def size_figure(have_human):
    figure = {"name": "Figure", "transform": {"position": [0.026, 0, 0]},
              "components": [{"type": "ComparisonObjectController",
                              "fields": {"comparerObject": "/SizeFigure/Figure",
                                         "models": ["/SizeFigure/Figure/Human"] if have_human else []}}],
              "children": []}
    if have_human:
        figure["children"].append({"name": "Human", "active": False,
                                   "components": [{"type": "ModelInstance", "fields": {"model": "res:Models/human"}}]})
    return {"name": "SizeFigure", "children": [figure]}


def glb_extras(path):
    """The extras of the first node of the first scene of a binary glTF file, or {}."""
    try:
        data = path.read_bytes()
        if data[:4] != b"glTF":
            return {}
        length = struct.unpack_from("<I", data, 12)[0]
        gltf = json.loads(data[20:20 + length])
        node = gltf["nodes"][gltf["scenes"][gltf.get("scene", 0)]["nodes"][0]]
        return node.get("extras", {})
    except (OSError, ValueError, KeyError, IndexError, struct.error):
        return {}


SFX = "!TesselKit/Audio/SFX"


def sound(dino, kind):
    for ext in (".ogg", ".wav"):
        if (RES / SFX / f"{dino}_{kind}{ext}").exists():
            return f"res:{SFX}/{dino}_{kind}"
    return None


def dinosaur(entry, index):
    d = entry["id"]
    extras = glb_extras(RES / "Models" / f"{d}.glb")
    model = f"/{d}/{d}_model"
    clips = [sound(d, k) for k in ("idle", "roar", "action")]
    tap = {"_dinoName": d, "drvable": True, "numDin": index, "anim": f"{model}:Animator", "sfx": f"/{d}:AudioSource",
           "metresPerUnit": round(extras.get("metres_per_unit", 0), 4)}
    if (RES / "Models" / f"{d}.glb").exists():
        tap["body"] = f"{model}/body"
    if (RES / "Models" / f"{d}_skeleton.glb").exists():
        tap["skele"] = f"{model}/skele"
    if all(clips):
        tap["aClip"] = clips
    animator = {"type": "Animator", "fields": {}}
    if (RES / "Animators" / f"{d}.controller.json").exists():
        animator["fields"]["controller"] = f"res:Animators/{d}.controller"
    # The collider covers the model (y up, feet at 0): its span is 0.03 units along z, its height
    # from the extras. The card scene's anchor turns the card frame so the reset pose stands it up.
    span = 0.03
    mpu = extras.get("metres_per_unit", 0)
    height = round(extras.get("height_m", 0) / mpu, 5) if mpu else span / 2
    center = [0, round(height / 2, 5), 0]
    size = [span / 2, height, span]
    children = []
    if "body" in tap:
        children.append({"name": "body", "components": [{"type": "ModelInstance", "fields": {"model": f"res:Models/{d}"}}]})
    if "skele" in tap:
        children.append({"name": "skele", "active": False,
                         "components": [{"type": "ModelInstance", "fields": {"model": f"res:Models/{d}_skeleton"}}]})
    return {
        "name": d,
        "transform": {"scale": [2, 2, 2]},
        "components": [
            {"type": "AudioSource", "fields": {"playOnAwake": False}},
            {"type": "BoxCollider", "fields": {"center": center, "size": size}},
            {"type": "Rigidbody", "fields": {"isKinematic": True}},
            # Moves per frame: a card's width in about four seconds at full stick.
            {"type": "MoveControl", "fields": {"movementType": 1, "moveSpeed": 0.00025}},
            {"type": "tap_dino", "fields": tap},
        ],
        "children": [{"name": f"{d}_model", "components": [animator], "children": children}],
    }


MATERIALS = {
    "ActionButton": {"shader": "Unlit/Color", "color": [0.85, 0.33, 0.12, 1]},
    "ActionPlaying": {"shader": "Unlit/Color", "color": [1, 0.85, 0.2, 0.6]},
}


def outputs():
    files = {
        OUT / "DinoControls.prefab": controls(),
        OUT / "ActionButton.prefab": action_button(),
        OUT / "SizeFigure.prefab": size_figure((RES / "Models/human.glb").exists()),
    }
    for name, m in MATERIALS.items():
        files[OUT / "Materials" / f"{name}.mat"] = m
    dinos = json.loads((CONTENT / "dinosaurs.json").read_text(encoding="utf-8"))["dinosaurs"]
    for i, entry in enumerate(dinos):
        files[OUT / "Dinos" / f"{entry['id']}.prefab"] = dinosaur(entry, i)
    return {p: dump(v) for p, v in files.items()}


def dump(value):
    """JSON with two-space indents and lists of plain values on one line."""
    text = json.dumps(value, indent=2, ensure_ascii=False)
    return re.sub(r"\[\s*([^\[\]{}]*?)\s*\]", lambda m: "[" + re.sub(r",\s+", ", ", m.group(1)) + "]", text) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 when a file is out of date")
    args = ap.parse_args()
    files = outputs()
    stale = [p for p, text in files.items() if not p.exists() or p.read_text(encoding="utf-8") != text]
    made = set(files)
    extra = [p for p in (OUT / "Dinos").glob("*.prefab") if p not in made] if (OUT / "Dinos").exists() else []
    if args.check:
        for p in stale + extra:
            print(f"out of date: {p.relative_to(ROOT)}")
        return 1 if stale or extra else 0
    for p in extra:
        p.unlink()
    for p in stale:
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_text(files[p], encoding="utf-8")
    print(f"{len(files)} files, {len(stale)} written, {len(extra)} removed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
