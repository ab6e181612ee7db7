#!/usr/bin/env python3
"""Writes the animation controllers of the dinosaurs and of the animated menus and panels, and the
clip files they play.

    tools/models/make_controllers.py           # content/Resources/Animators, content/Resources/Animations

Each dinosaur's controller plays the clips of its model (content/Resources/Models/<id>.glb, made by
make_models.py, whose extras give the walking speed). Standard library only; the same input gives the
same bytes. See docs/content-models.md for the states and parameters.
"""
import json
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))
RES = os.path.join(CONTENT, "Resources")
ANIMATORS = os.path.join(RES, "Animators")
ANIMATIONS = os.path.join(RES, "Animations")

# The speed below which the action button does not count a walk as driving.
DRIVE_THRESHOLD = 0.2


def write_json(path, data):
    text = json.dumps(data, indent=1, ensure_ascii=False) + "\n"
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def model_extras(dino_id):
    with open(os.path.join(RES, "Models", dino_id + ".glb"), "rb") as f:
        data = f.read()
    magic, _, _ = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF":
        raise ValueError(dino_id + ".glb is not a glTF binary")
    n, _ = struct.unpack_from("<I4s", data, 12)
    js = json.loads(data[20:20 + n])
    return js["nodes"][js["scenes"][0]["nodes"][0]].get("extras", {})


def back_to_idle(state):
    """An action returns to idle when told (bool "idle") or, at the latest, when its clip ends."""
    return [{"from": state, "to": "idle", "conditions": [{"param": "idle", "mode": "if"}],
             "hasExitTime": False, "duration": 0.25, "fixedDuration": True},
            {"from": state, "to": "idle", "conditions": [], "hasExitTime": True, "exitTime": 0.95,
             "duration": 0.3, "fixedDuration": True}]


def dinosaur_controller(dino_id, walk_speed):
    params = [{"name": "idle", "type": "bool", "default": False},
              {"name": "jalan", "type": "trigger"},
              {"name": "maju", "type": "float", "default": 0},
              {"name": "anim1", "type": "bool", "default": False},
              {"name": "clip", "type": "int", "default": 0}]
    params += [{"name": n, "type": "bool", "default": False} for n in ("b01", "b02", "s01", "s02")]
    states = [
        # entering idle ends every request: the action button and the tap toggle set these and
        # never clear them
        {"name": "idle", "clip": "idle", "speed": 1, "loop": True,
         "parameters": {"idle": False, "anim1": False, "maju": 0}},
        {"name": "roar", "clip": "roar", "speed": 1, "loop": False},
        {"name": "action", "clip": "action", "speed": 1, "loop": False},
        {"name": "a1", "clip": "a1", "speed": 1, "loop": False},
        {"name": "a2", "clip": "a2", "speed": 1, "loop": False},
        {"name": "anim1", "clip": "a1", "speed": 1, "loop": True},
        # the walk's real speed (m/s) goes in "maju", which the action button reads while driving
        {"name": "walk", "clip": "walk", "speed": 1, "loop": True,
         "parameters": {"maju": round(walk_speed, 3), "idle": False}},
    ]
    transitions = []
    for s in ("roar", "action", "a1", "a2"):
        transitions += back_to_idle(s)
    transitions += [
        {"from": "idle", "to": "anim1", "conditions": [{"param": "anim1", "mode": "if"},
                                                       {"param": "idle", "mode": "ifNot"}],
         "hasExitTime": False, "duration": 0.25, "fixedDuration": True},
        {"from": "anim1", "to": "idle", "conditions": [{"param": "idle", "mode": "if"}],
         "hasExitTime": False, "duration": 0.25, "fixedDuration": True},
    ]
    base = {"name": "Base Layer", "weight": 1, "default": "idle", "states": states,
            "anyState": [{"to": "walk", "conditions": [{"param": "jalan", "mode": "if"}], "duration": 0.25,
                          "fixedDuration": True, "canTransitionToSelf": False}],
            "transitions": transitions}
    # size zones: growing through two zones and shrinking back on the way out
    size = {"name": "Size", "weight": 1, "default": "size0",
            "states": [{"name": "size%d" % k, "clip": "res:Animations/dino_size%d.anim" % k, "loop": False}
                       for k in range(3)],
            "anyState": [{"to": to, "conditions": [{"param": p, "mode": "if"}], "duration": 0.6,
                          "fixedDuration": True, "canTransitionToSelf": False}
                         for p, to in (("b01", "size1"), ("b02", "size2"), ("s01", "size1"), ("s02", "size0"))],
            "transitions": []}
    return {"parameters": params, "layers": [base, size]}


def clip(name, length, curves, loop=False):
    return {"name": name, "length": length, "loop": loop, "curves": curves}


def curve(path, prop, keys, interpolation="linear"):
    return {"path": path, "property": prop, "interpolation": interpolation, "keys": keys}


def ui_assets():
    """Controllers and clips of the menus and panels (object layouts in docs/content-models.md)."""
    clips = {
        "dino_size0": clip("dino_size0", 0.5, [curve("", "localScale", [[0, [1, 1, 1]], [0.5, [1, 1, 1]]])]),
        "dino_size1": clip("dino_size1", 0.5, [curve("", "localScale", [[0, [1.5, 1.5, 1.5]], [0.5, [1.5, 1.5, 1.5]]])]),
        "dino_size2": clip("dino_size2", 0.5, [curve("", "localScale", [[0, [2, 2, 2]], [0.5, [2, 2, 2]]])]),
        # the AR scene's sub-menu: its "Items" unroll downwards from the button and fade in
        "BTN_Menu1_Opn": clip("BTN_Menu1_Opn", 0.25, [
            curve("Items", "active", [[0, 1]], "step"),
            curve("Items", "localScale", [[0, [1, 0, 1]], [0.25, [1, 1, 1]]]),
            curve("Items", "alpha", [[0, 0], [0.25, 1]])]),
        "BTN_Menu1_Hde": clip("BTN_Menu1_Hde", 0.2, [
            curve("Items", "localScale", [[0, [1, 1, 1]], [0.2, [1, 0, 1]]]),
            curve("Items", "alpha", [[0, 1], [0.2, 0]]),
            curve("Items", "active", [[0, 1], [0.2, 0]], "step")]),
        # the library menu: the panel slides out to the left, the button's arrow turns round
        "LibMenuPanel_In": clip("LibMenuPanel_In", 0.35, [curve("", "anchoredPosition.x", [[0, -420], [0.35, 0]], "cubic")]),
        "LibMenuPanel_Out": clip("LibMenuPanel_Out", 0.35, [curve("", "anchoredPosition.x", [[0, 0], [0.35, -420]], "cubic")]),
        "LibMenuButton_In": clip("LibMenuButton_In", 0.3, [curve("Arrow", "localEulerAngles.z", [[0, 180], [0.3, 0]])]),
        "LibMenuButton_Out": clip("LibMenuButton_Out", 0.3, [curve("Arrow", "localEulerAngles.z", [[0, 0], [0.3, 180]])]),
        # the description scroll view of the info panel grows upwards when expanded
        "DescScrollView_Expand": clip("DescScrollView_Expand", 0.3, [curve("", "sizeDelta.y", [[0, 220], [0.3, 560]], "cubic")]),
        "DescScrollView_Collapse": clip("DescScrollView_Collapse", 0.3, [curve("", "sizeDelta.y", [[0, 560], [0.3, 220]], "cubic")]),
    }

    def toggle(default, pairs, params):
        states = [{"name": s, "clip": "res:Animations/%s.anim" % c, "loop": False} for s, c in pairs]
        return {"parameters": [{"name": p, "type": "trigger"} for p, _ in params],
                "layers": [{"name": "Base Layer", "weight": 1, "default": default, "states": states,
                            "anyState": [{"to": to, "conditions": [{"param": p, "mode": "if"}], "duration": 0,
                                          "fixedDuration": True, "canTransitionToSelf": False} for p, to in params],
                            "transitions": []}]}
    controllers = {
        # played by name (Play "BTN_Menu1_Opn" / "BTN_Menu1_Hde"); starts hidden
        "BTN_Menu1": {"parameters": [], "layers": [{"name": "Base Layer", "weight": 1, "default": "BTN_Menu1_Hde",
                                                    "states": [{"name": "BTN_Menu1_Hde", "clip": "res:Animations/BTN_Menu1_Hde.anim", "loop": False},
                                                               {"name": "BTN_Menu1_Opn", "clip": "res:Animations/BTN_Menu1_Opn.anim", "loop": False}],
                                                    "anyState": [], "transitions": []}]},
        # "out" / "putout" put the library menu away, "in" / "putin" bring it back
        "LibMenuButton": toggle("In", [("In", "LibMenuButton_In"), ("Out", "LibMenuButton_Out")], [("out", "Out"), ("in", "In")]),
        "LibMenuPanel": toggle("In", [("In", "LibMenuPanel_In"), ("Out", "LibMenuPanel_Out")], [("putout", "Out"), ("putin", "In")]),
        # "putout" expands the description, "putin" collapses it
        "DescScrollView": toggle("Collapsed", [("Collapsed", "DescScrollView_Collapse"), ("Expanded", "DescScrollView_Expand")],
                                 [("putout", "Expanded"), ("putin", "Collapsed")]),
    }
    return controllers, clips


def main():
    with open(os.path.join(CONTENT, "dinosaurs.json"), encoding="utf-8") as f:
        dinos = json.load(f)["dinosaurs"]
    os.makedirs(ANIMATORS, exist_ok=True)
    os.makedirs(ANIMATIONS, exist_ok=True)
    made = set()
    for d in dinos:
        extras = model_extras(d["id"])
        speed = float(extras["walk_speed_mps"])
        if speed <= DRIVE_THRESHOLD:
            sys.exit("make_controllers.py: %s walks at %.2f m/s, too slow to count as driving" % (d["id"], speed))
        name = d["id"] + ".controller.json"
        write_json(os.path.join(ANIMATORS, name), dinosaur_controller(d["id"], speed))
        made.add(name)
    controllers, clips = ui_assets()
    for name, c in controllers.items():
        write_json(os.path.join(ANIMATORS, name + ".controller.json"), c)
        made.add(name + ".controller.json")
    clip_files = set()
    for name, c in clips.items():
        write_json(os.path.join(ANIMATIONS, name + ".anim.json"), c)
        clip_files.add(name + ".anim.json")
    for folder, keep in ((ANIMATORS, made), (ANIMATIONS, clip_files)):
        for f in os.listdir(folder):
            if f not in keep:
                os.remove(os.path.join(folder, f))
    print("%d controllers, %d clips" % (len(made), len(clip_files)))


if __name__ == "__main__":
    main()
