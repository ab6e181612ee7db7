#!/usr/bin/env python3
"""Writes the AR card scene content/scenes/dino_ARVR_EasyAR.json (standard library only).

    tools/scenes/make_ar_scene.py

One card object per card of content/cards/ (every dinosaur of content/dinosaurs.json; the "edu"
ones are educational cards), each with its dinosaur under it; the AR camera with the camera
picture behind; the collider buttons over the view; the overlay interface (menu, instructions,
language panel) with a localised label on every control. Run it again after the dinosaur list or
the layout changes; the output is the same on every run.
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
DINO_TEMPLATES = os.path.join(CONTENT, "Resources", "Dino", "Dinos")


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def label(key, anchor_min=(0, 0), anchor_max=(1, 1), pos=(0, 0), size=(0, 0), font=22, align=4,
          color=(1, 1, 1, 1), text=None):
    """A text label named after its "ui" key; LangText fills it when the scene starts."""
    return {"name": key, "transform": rect(anchor_min, anchor_max, pos, size),
            "components": [{"type": "Text", "fields": {"text": text or key, "fontSize": font, "alignment": align,
                                                       "color": list(color), "raycastTarget": False}},
                           {"type": "LangText"}]}


def ui_button(parent, name, key, icon, calls, pos=(0, 0), size=(300, 56)):
    """A menu entry: a picture and its label, calling `calls` when clicked."""
    text = label(key, (0, 0), (1, 1), (0, 0), (-120, 0), 22, 3)
    # Inset on both sides, so it fits either reading direction; a long text runs on into the
    # margin away from the picture rather than wrapping.
    text["components"][0]["fields"]["horizontalOverflow"] = 1
    return {"name": name, "transform": rect((0, 1), (0, 1), pos, size, (0, 1)),
            "components": [{"type": "Image", "fields": {"color": [0.1, 0.14, 0.2, 0.55]}},
                           {"type": "Button", "fields": {"onClick": calls}}],
            "children": [icon_at_reading_start(parent + "/" + name, icon), text]}


RTL_LANGS = ("ara", "per", "heb")


def icon_at_reading_start(entry, icon):
    """The entry's picture where its line starts: on the left, or on the right in the languages
    written right to left (the label's alignment follows the same way)."""
    def picture(side, x, active):
        o = {"name": side, "transform": rect((x, 0.5), (x, 0.5), (30 if x == 0 else -30, 0), (44, 44)),
             "components": [{"type": "Image", "fields": {"sprite": "res:Icons/" + icon, "preserveAspect": True,
                                                         "raycastTarget": False}}]}
        if not active:
            o["active"] = False
        return o
    return {"name": "Icon", "transform": rect((0, 0), (1, 1)),
            "components": [{"type": "LangBasedVisibility", "fields": {
                "defaultBtn": entry + "/Icon/Left",
                "objEntries": [{"lang": lang, "obj": entry + "/Icon/Right"} for lang in RTL_LANGS]}}],
            "children": [picture("Left", 0, True), picture("Right", 1, False)]}


UI_LAYER = 5  # drawn by the interface camera only, so a photo leaves it out
INTRO_LAYER = 6  # drawn by the intro's own camera only


def collider_button(name, icon, component, viewport, key=None, height=0.1, active=True):
    """A 3D button over the AR view (press rule on its collider), kept at a point of the view."""
    obj = {"name": name, "active": active, "layer": UI_LAYER,
           "components": [{"type": "SpriteRenderer", "fields": {"sprite": "res:Icons/" + icon}},
                          {"type": "BoxCollider", "fields": {"size": [0.96, 0.96, 0.05]}},
                          {"type": "ViewportAnchor", "fields": {"cam": "/ARCamera/UICamera:Camera",
                                                                "viewport": list(viewport),
                                                                "distance": 0.05, "height": height}},
                          component]}
    if key:
        obj["children"] = [{"name": key, "layer": UI_LAYER, "transform": {"position": [0, -0.62, 0]},
                            "components": [{"type": "TextMesh", "fields": {"text": key, "fontSize": 32,
                                                                            "characterSize": 0.08, "anchor": 4,
                                                                            "alignment": 1}},
                                           {"type": "LangText"}]}]
    return obj


def dinosaur(dino):
    ident = dino["id"]
    base = "/ImageTargets/%s/Anchor/%s" % (ident, ident)
    if os.path.exists(os.path.join(DINO_TEMPLATES, ident + ".prefab")):
        return {"template": "res:Dino/Dinos/" + ident, "name": ident, "overrides": {":tap_dino": {
            "BAct": "/ARCamera/ActionButton:btn_action", "BSkele": "/DinoControls/Canvas:btn_skeleton",
            "bF": "/DinoControls/Canvas/InfoMenu/FunFact:btn_FFact", "bD": "/DinoControls/Canvas/InfoMenu/Drive:btn_drive",
            "gMInfo": "/DinoControls/Canvas/InfoMenu", "bates": "/SizeFigure"}}}
    # Without the dinosaur's interaction template: its model, playing its idle clip.
    return {"name": ident, "children": [
        {"name": ident + "_model", "components": [{"type": "Animator", "fields": {"controller": "res:AR/idle.controller"}}],
         "children": [{"name": "body", "components": [{"type": "ModelInstance", "fields": {"model": "res:Models/" + ident}}]}]}]}


def card(dino):
    ident = dino["id"]
    path = "/ImageTargets/" + ident
    return {"name": ident, "active": False,
            "components": [
                {"type": "ImageTarget", "fields": {"targetName": ident, "physicalWidth": 0.063,
                                                   "targetFound": [{"target": path + ":MarkerLogger",
                                                                    "method": "TrackingFound"}]}},
                {"type": "ImageTargetDinoData", "fields": {"dinoName": ident,
                                                           "dinoObject": path + "/Anchor/" + ident,
                                                           "cardType": 1 if dino.get("tag") == "edu" else 0}},
                {"type": "ImageTargetBehaviour"},
                {"type": "LerpImageTarget"},
                {"type": "MarkerLogger"}],
            # The tracker gives the card with +Y out of its face; the dinosaur's reset pose (Euler
            # -90, 0, 0 at (0, 0.2, 0)) is made for a card frame whose face is its x-y plane. The
            # anchor is that frame, moved so that the reset pose stands the dinosaur on the card's
            # centre.
            "children": [{"name": "Anchor", "transform": {"position": [0, 0, -0.2], "rotation": [90, 0, 0]},
                          "children": [dinosaur(dino)]}]}


def menu_panel():
    entries = [
        ("bRot", "Rot", "rotate", [{"target": "/SceneControl:mainTools", "method": "bRotate"}]),
        ("bLang", "BLang", "language", [{"target": "/Canvas/Overlay2D/MenuPanel/Buttons/bLang:btn_lang", "method": "bLang"},
                                        {"target": "/SceneControl:mainTools", "method": "bLang"}]),
        ("bARVR", "ARVR", "headset", [{"target": "/SceneControl:mainFeatures", "method": "bARVR"},
                                      {"target": "/Canvas/Overlay2D", "method": "SetActive", "arg": False},
                                      {"target": "/ARCamera/Controls3D", "method": "SetActive", "arg": False},
                                      {"target": "/ARCamera/HeadsetMenu", "method": "SetActive", "arg": True}]),
        ("bSCam", "SCam", "swapcamera", [{"target": "/SceneControl:mainTools", "method": "bSwapCamera"}]),
        ("bGetCard", "BGetCard", "getcard", [{"target": "/Canvas/Overlay2D/MenuPanel/Buttons/bGetCard:btn_getCard", "method": "getCard"}]),
        ("bSupport", "BSupport", "support", [{"target": "/SceneControl:mainTools", "method": "bSupport"}]),
    ]
    buttons = []
    for i, (name, key, icon, calls) in enumerate(entries):
        b = ui_button("/Canvas/Overlay2D/MenuPanel/Buttons", name, key, icon, calls, (20, -84 - i * 60))
        if name == "bLang":
            b["components"].append({"type": "btn_lang", "fields": {"gLang": "/Canvas/Overlay2D/LanguagePanel",
                                                                   "Flags": "/Canvas/Overlay2D/LanguagePanel/Flags"}})
        if name == "bGetCard":
            b["components"].append({"type": "btn_getCard"})
        buttons.append(b)
    tools = label("TTools", (0, 1), (1, 1), (0, -40), (0, 40), 24, 4, (1, 1, 1, 1))
    return {"name": "MenuPanel", "active": False, "transform": rect((0, 0), (0, 1), (120, 0), (340, -32), (0, 0.5)),
            "components": [{"type": "Image", "fields": {"material": "res:UI/MenuBlur", "color": [0.85, 0.92, 1, 0.75]}}],
            "children": [{"name": "Buttons", "active": False, "transform": rect((0, 0), (1, 1)),
                          "children": [tools] + buttons}]}


def features_panel():
    """The sub-menu of the other modes, slid in and out by its collider button's animations."""
    entries = [
        ("bVR", "VRMode", "vr", [{"target": "/SceneControl:mainFeatures", "method": "bSWSCunlckd", "arg": "dino_loading_VR"}]),
        ("bLibs", "BLibs", "library", [{"target": "/SceneControl:mainFeatures", "method": "bSWSC", "arg": "dino_loading_libs"}]),
        ("bHolo", "HoloMode", "holo", [{"target": "/SceneControl:mainFeatures", "method": "bSWSC", "arg": "dino_holo"}]),
        ("bSlfie", "BSlfie", "photobooth", [{"target": "/SceneControl:mainFeatures", "method": "bSWSC", "arg": "dino_photo"}]),
    ]
    buttons = [ui_button("/Canvas/Overlay2D/Features", name, key, icon, calls, (20, -84 - i * 60)) for i, (name, key, icon, calls) in enumerate(entries)]
    title = label("TFeatures", (0, 1), (1, 1), (0, -40), (0, 40), 24, 4, (1, 1, 1, 1))
    return {"name": "Features", "transform": rect((0, 0.5), (0, 0.5), (-420, 0), (340, 340), (0, 0.5)),
            "components": [{"type": "Image", "fields": {"color": [0.08, 0.1, 0.14, 0.78]}},
                           {"type": "Animator", "fields": {"controller": "res:AR/Menu1.controller"}}],
            "children": [title] + buttons}


def instructions():
    # A band at the top, so that the card in the middle of the view stays in sight while it is
    # open (it opens by itself on the first start of a run and closes from its button or the menu).
    return {"name": "Instructions", "transform": rect((0.5, 1), (0.5, 1), (0, -12), (720, 176), (0.5, 1)),
            "components": [{"type": "Image", "fields": {"color": [0.08, 0.1, 0.14, 0.78]}}],
            "children": [
                label("LInstruc", (0, 1), (1, 1), (0, -30), (-40, 48), 32),
                label("Inst1", (0, 1), (1, 1), (0, -84), (-60, 44), 24),
                label("Inst2", (0, 1), (1, 1), (0, -134), (-60, 44), 24),
                {"name": "InstructionStart", "transform": rect((0, 0), (0, 0), (0, 0), (0, 0)),
                 "children": [{"name": "bInstruction", "components": [
                     {"type": "btn_instruction", "fields": {"gInstruction": "/Canvas/Overlay2D/Instructions",
                                                            "menu": "/Canvas/Overlay2D/MenuPanel"}}]}]}]}


def language_panel():
    panel = "/Canvas/Overlay2D/LanguagePanel"
    flag_fields = {"lineBawah": panel + "/Flags/Underline", "_loadingPanel": panel + "/Loading",
                   "_selectLanguagePanel": panel}
    template = {"name": "FlagTemplate", "active": False, "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (120, 80)),
                "components": [{"type": "Image", "fields": {"preserveAspect": True}},
                               {"type": "Button", "fields": {"onClick": [{"target": panel + "/FlagTemplate:btn_setLang",
                                                                          "method": "vSetLang"}]}},
                               {"type": "btn_setLang", "fields": flag_fields}],
                "children": [{"name": "Text", "transform": rect((0, 0), (1, 0), (0, -18), (0, 28)),
                              "components": [{"type": "Text", "fields": {"fontSize": 20, "alignment": 4,
                                                                         "raycastTarget": False}}]}]}
    underline = {"name": "Underline", "transform": rect((0.5, 0.5), (0.5, 0.5), (0, -56), (110, 6)),
                 "components": [{"type": "Image", "fields": {"color": [1, 0.78, 0.2, 1], "raycastTarget": False}},
                                {"type": "LayoutElement", "fields": {"ignoreLayout": True}}]}
    return {"name": "LanguagePanel", "active": False, "transform": rect((0.5, 0.5), (0.5, 0.5), (0, 0), (820, 500)),
            "components": [{"type": "Image", "fields": {"material": "res:UI/Panel", "color": [0.1, 0.14, 0.2, 0.85]}}],
            "children": [
                label("LSelLang", (0, 1), (1, 1), (0, -36), (-40, 48), 30),
                template,
                {"name": "Flags", "transform": rect((0, 0), (1, 1), (0, 10), (-60, -170)),
                 "components": [{"type": "GridLayoutGroup", "fields": {"cellSize": [120, 80], "spacing": [40, 56]}},
                                {"type": "mainFlags", "fields": {"pFlag": panel + "/Flags", "tFlag": panel + "/FlagTemplate"}}],
                 "children": [underline]},
                {"name": "Confirm", "transform": rect((0.5, 0), (0.5, 0), (0, 48), (220, 56)),
                 "components": [{"type": "Image", "fields": {"color": [0.2, 0.55, 0.3, 1]}},
                                {"type": "Button", "fields": {"onClick": [{"target": panel + "/Confirm:btn_setLang",
                                                                           "method": "vSetLang"}]}},
                                {"type": "btn_setLang", "fields": flag_fields}],
                 "children": [label("Confirm", font=24)]},
                {"name": "Loading", "active": False, "transform": rect((0, 0), (1, 1)),
                 "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 0.7]}}],
                 "children": [label("p_wait", font=30)]}]}


def capture_mode():
    """The shutter (a press takes a photo, holding it records) and the recording indicator."""
    time = "/Canvas/CaptureMode/Indicator/Time"
    return {"name": "CaptureMode", "transform": rect((0, 0), (1, 1)), "children": [
        {"name": "Shutter", "transform": rect((1, 1), (1, 1), (-70, -60), (96, 96)),
         "components": [{"type": "Image", "fields": {"sprite": "res:Icons/capture", "preserveAspect": True}},
                        {"type": "CaptureButton"}]},
        {"name": "Indicator", "transform": rect((0.5, 1), (0.5, 1), (0, -36), (160, 44)),
         "components": [{"type": "Image", "fields": {"color": [0.75, 0.05, 0.05, 0.8], "raycastTarget": False}},
                        {"type": "CaptureIndicator", "fields": {"timer": time + ":TesselKit.UI.TimerText"}}],
         "children": [{"name": "Time", "transform": rect((0, 0), (1, 1)),
                       "components": [{"type": "Text", "fields": {"text": "00:00", "fontSize": 26, "alignment": 4,
                                                                  "color": [1, 1, 1, 1], "raycastTarget": False}},
                                      {"type": "TesselKit.UI.TimerText", "fields": {"text": time + ":Text"}}]}]}]}


def canvas():
    overlay = {"name": "Overlay2D", "transform": rect((0, 0), (1, 1)),
               "children": [
                   {"name": "Flag", "transform": rect((0, 1), (0, 1), (24, -20), (72, 48), (0, 1)),
                    "components": [{"type": "Image", "fields": {"preserveAspect": True, "raycastTarget": False}}]},
                   label("LFindCard", (0, 0), (1, 0), (0, 40), (0, 48), 28, 4, (1, 1, 1, 0.9)),
                   menu_panel(), features_panel(), instructions(), language_panel()]}
    return {"name": "Canvas", "layer": UI_LAYER, "transform": {"type": "RectTransform"},
            "components": [{"type": "Canvas", "fields": {"renderMode": 1, "worldCamera": "/ARCamera/UICamera:Camera"}},
                           {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [1280, 720],
                                                                "screenMatchMode": 0, "matchWidthOrHeight": 0.5}}],
            "children": [overlay, capture_mode()]}


def action_button():
    # Kept at one point of the interface camera's view whatever the screen's shape, its label on
    # screen. Hidden until a card is on view.
    return {"template": "res:Dino/ActionButton", "active": False, "components": [
        {"type": "ViewportAnchor", "fields": {"cam": "/ARCamera/UICamera:Camera", "viewport": [0.7, 0.22],
                                              "distance": 0.3, "height": 0.2, "unitSize": 0.05}}]}


def intro_text(key, pos, size):
    return {"name": key, "layer": INTRO_LAYER, "transform": {"position": list(pos)},
            "components": [{"type": "TextMesh", "fields": {"text": key, "fontSize": 32, "characterSize": size,
                                                            "anchor": 4, "alignment": 1}},
                           {"type": "LangText"}]}


def intro():
    """The tap-to-start intro, over everything at the first start of a run: a dimmed panel over
    the whole view (its collider takes the first tap), a dinosaur and, after the tap, the
    instructions sliding in. It hides itself 6 s after the tap. No blur: a full-view blur costs
    too much per frame."""
    base = "/Intro"
    model = {"name": "Model", "layer": INTRO_LAYER, "transform": {"rotation": [8, 60, 0], "scale": [17, 17, 17]},
             "components": [{"type": "Animator", "fields": {"controller": "res:AR/idle.controller"}}],
             "children": [{"name": "body", "layer": INTRO_LAYER,
                           "components": [{"type": "ModelInstance", "fields": {"model": "res:Models/tyrannosaurus"}}]}]}
    return {"name": "Intro", "children": [
        {"name": "IntroCamera", "layer": INTRO_LAYER, "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "fields": {"orthographic": True, "orthographicSize": 2.5, "depth": 2,
                                                      "clearFlags": 3, "cullingMask": 1 << INTRO_LAYER,
                                                      "nearClipPlane": 0.3, "farClipPlane": 20}}]},
        {"name": "BG", "layer": INTRO_LAYER, "transform": {"position": [0, 0, 2]},
         "components": [{"type": "MeshFilter", "fields": {"primitive": "Quad"}},
                        {"type": "MeshRenderer", "fields": {"materials": ["res:UI/IntroDim"]}},
                        {"type": "BoxCollider", "fields": {"size": [1, 1, 0.01]}},
                        {"type": "tap_start", "fields": {"cam": base + "/IntroCamera:Camera", "BG": base + "/BG",
                                                         "dinoGeser": base + "/Dino", "menu2": base + "/Menu"}}]},
        {"name": "Dino", "layer": INTRO_LAYER, "transform": {"position": [0, -1.2, 0], "scale": [3, 3, 3]},
         "components": [{"type": "BoxCollider", "enabled": False,
                         "fields": {"center": [0, 0.12, 0], "size": [0.5, 0.25, 0.2]}}],
         "children": [model]},
        intro_text("LTapStart", (0, 1.75, 0), 0.1),
        {"name": "Menu", "active": False, "layer": INTRO_LAYER, "children": [
            intro_text("LInstruc", (0.9, 0.55, 0), 0.075),
            intro_text("Inst1", (0.9, 0.1, 0), 0.042),
            intro_text("Inst2", (0.9, -0.2, 0), 0.042)]}]}


def camera():
    controls = {"name": "Controls3D", "children": [
        collider_button("bMenu", "menu", {"type": "btn_menu", "fields": {
            "menu": "/Canvas/Overlay2D/MenuPanel", "gIns": "/Canvas/Overlay2D/Instructions",
            "gLang": "/Canvas/Overlay2D/LanguagePanel"}}, (0.05, 0.76), "BMenu"),
        collider_button("bHelp", "instructions", {"type": "btn_instruction", "fields": {
            "gInstruction": "/Canvas/Overlay2D/Instructions", "menu": "/Canvas/Overlay2D/MenuPanel"}},
            (0.05, 0.56), "LInstruc", 0.08),
        collider_button("bFeatures", "features", {"type": "btn_menu1", "fields": {
            "anim": "/Canvas/Overlay2D/Features:Animator", "PFFact": "/DinoControls/Canvas/FunFactPanel",
            "bF": "/DinoControls/Canvas/InfoMenu/FunFact:btn_FFact"}}, (0.05, 0.36), "TFeatures", 0.08)]}
    back = {"name": "bBack", "transform": {"position": [0, -0.02, 0.12], "scale": [0.03, 0.03, 0.03]},
            "components": [{"type": "SpriteRenderer", "fields": {"sprite": "res:Icons/back"}},
                           {"type": "BoxCollider", "fields": {"size": [0.96, 0.96, 0.05]}},
                           {"type": "base_Btn", "fields": {"camPos": "/ARCamera"}},
                           {"type": "bBackCtrlr", "fields": {"bMode": 1, "scName": "dino_ARVR_EasyAR"}}],
            "children": [{"name": "Back", "transform": {"position": [0, -0.62, 0]},
                          "components": [{"type": "TextMesh", "fields": {"text": "Back", "fontSize": 32,
                                                                          "characterSize": 0.08, "anchor": 4}},
                                         {"type": "LangText"}]}]}
    headset = {"name": "HeadsetMenu", "active": False, "components": [{"type": "rot_menu"}], "children": [back]}
    # The AR camera draws the camera picture and the dinosaurs (everything but the interface
    # layer); the interface camera above it draws the interface, and a photo hides it.
    return {"name": "ARCamera", "tag": "MainCamera",
            "components": [{"type": "Camera", "fields": {"fieldOfView": 46.8, "nearClipPlane": 0.01, "farClipPlane": 50,
                                                         "clearFlags": 2, "backgroundColor": [0.06, 0.07, 0.09, 1],
                                                         "cullingMask": ~(1 << UI_LAYER | 1 << INTRO_LAYER)}},
                           {"type": "CameraBackground", "fields": {"fit": 0}},
                           {"type": "StereoView"},
                           {"type": "AudioListener"}],
            "children": [controls, headset, action_button(),
                         {"name": "UICamera", "layer": UI_LAYER, "components": [{"type": "Camera", "fields": {
                             "clearFlags": 3, "depth": 1, "cullingMask": 1 << UI_LAYER, "fieldOfView": 46.8,
                             "nearClipPlane": 0.01, "farClipPlane": 50}}]}]}


def main():
    with open(os.path.join(CONTENT, "dinosaurs.json"), encoding="utf-8") as f:
        dinos = json.load(f)["dinosaurs"]
    cards = [d for d in dinos if os.path.exists(os.path.join(CONTENT, "cards", d["id"] + ".png"))]
    labels = {k: "/Canvas/Overlay2D/MenuPanel/Buttons/b%s/%s:Text" % (b, k) for b, k in [
        ("Rot", "Rot"), ("SCam", "SCam"), ("ARVR", "ARVR"), ("Lang", "BLang"), ("GetCard", "BGetCard")]}
    labels.update({k: "/Canvas/Overlay2D/Features/b%s/%s:Text" % (b, k) for b, k in [
        ("VR", "VRMode"), ("Slfie", "BSlfie"), ("Holo", "HoloMode")]})
    scene_control = {"name": "SceneControl", "components": [
        {"type": "ARMode"},
        {"type": "mainCtrl"},
        {"type": "mainLang", "fields": {
            "iFlag": "/Canvas/Overlay2D/Flag:Image",
            "Rot": labels["Rot"], "SCam": labels["SCam"], "VRMode": labels["VRMode"], "ARVR": labels["ARVR"],
            "BLang": labels["BLang"], "BSlfie": labels["BSlfie"], "HoloMode": labels["HoloMode"],
            "BGetCard": labels["BGetCard"],
            "LInstruc": "/Canvas/Overlay2D/Instructions/LInstruc:Text",
            "Inst1": "/Canvas/Overlay2D/Instructions/Inst1:Text", "Inst2": "/Canvas/Overlay2D/Instructions/Inst2:Text",
            "TTools": ["/Canvas/Overlay2D/MenuPanel/Buttons/TTools:Text"],
            "TFeatures": ["/Canvas/Overlay2D/Features/TFeatures:Text"]}},
        {"type": "mainFeatures", "fields": {"gARVR": "/Canvas/Overlay2D/MenuPanel/Buttons/bARVR"}},
        {"type": "mainTools", "fields": {
            "Flags": "/Canvas/Overlay2D/LanguagePanel/Flags",
            "UnlockedObjs": ["/Canvas/Overlay2D/LanguagePanel"],
            "objs": ["/ImageTargets/%s:ImageTargetDinoData" % d["id"] for d in cards]}},
        {"type": "exitApp", "fields": {"gMInfo": "/Canvas/Overlay2D/MenuPanel", "exitText": "res:Icons/exit_prompt"}},
        {"type": "FirebaseDetectScene"},
        {"type": "CardTracking", "fields": {"targets": "cards", "cardWidth": 0.063}},
        {"type": "ScreenLogger", "fields": {"type": 0}}]}
    controller = {"name": "ARController", "components": [
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        {"type": "EasyARImageTargetBehaviour", "fields": {
            "voiceOverSource": "/ARController:AudioSource",
            "onTargetFound": [{"target": "/Canvas/Overlay2D/LFindCard", "method": "SetActive", "arg": False},
                              {"target": "/ARCamera/ActionButton", "method": "SetActive", "arg": True}],
            # No dinosaur on view: its controls go (drive mode ends first, so its joystick goes too).
            "onStackEmpty": [{"target": "/Canvas/Overlay2D/LFindCard", "method": "SetActive", "arg": True},
                             {"target": "/DinoControls/Canvas/InfoMenu/Drive:btn_drive", "method": "EndDrive"},
                             {"target": "/DinoControls/Canvas/InfoMenu", "method": "SetActive", "arg": False},
                             {"target": "/DinoControls/Canvas/FunFactPanel", "method": "SetActive", "arg": False},
                             {"target": "/ARCamera/ActionButton", "method": "SetActive", "arg": False}]}}]}
    scene = {"objects": [
        camera(),
        {"name": "Directional Light", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "fields": {"type": 1, "intensity": 1.1}}]},
        controller,
        {"name": "LibraryContent", "components": [{"type": "LibraryContentManager"}]},
        scene_control,
        {"name": "ImageTargets", "children": [card(d) for d in cards]},
        {"template": "res:Dino/DinoControls", "overrides": {
            # On the interface camera (above the menus, as an overlay was), so a photo hides it.
            "Canvas:Canvas": {"renderMode": 1, "worldCamera": "/ARCamera/UICamera:Camera", "sortingOrder": 1},
            "Canvas/InfoMenu/Drive:btn_drive": {"menu": "/ARCamera/Controls3D"},
            "Canvas/InfoMenu/Compare:btn_comparison": {"gIDle": "/SizeFigure/Figure/Human", "pos2": "/SizeFigure"}}},
        {"template": "res:Dino/SizeFigure"},
        canvas(),
        intro(),
        {"name": "Capture", "components": [{"type": "SetActiveCamera", "fields": {"cameras": ["/ARCamera:Camera"]}}]},
        {"template": "res:!TesselKit/Prefab/NotificationManager"},
        {"template": "res:!TesselKit/Prefab/NotificationBox"},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]}]}
    out = os.path.join(CONTENT, "scenes", "dino_ARVR_EasyAR.json")
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, indent=1)
        f.write("\n")
    os.replace(out + ".tmp", out)
    print(out, len(cards), "cards")


if __name__ == "__main__":
    main()
