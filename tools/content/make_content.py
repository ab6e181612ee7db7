#!/usr/bin/env python3
"""Writes the app's language content from content/dinosaurs.json and tools/content/texts/.

    tools/content/make_content.py           # write everything
    tools/content/make_content.py --check   # write nothing; fail when a file would change
    tools/content/make_content.py --gaps    # list the texts left out on purpose

Output (all under content/):
  StreamingAssets/language/dino_<code>_ui.json, dino_<code>_desc.json   localised JSON
  StreamingAssets/language/<code>.json                                  older language data file
  StreamingAssets/Lang/langlist.json, StreamingAssets/langlist.json     built-in language lists
  Resources/Packs/Text/dino_<code>_{ui,desc}.json                       the packs' texts
  Resources/Packs/DataPack_<code>.prefab, Resources/Packs/VO/*.prefab   pack templates
  catalogue/catalogue.json                                              "DataPack_<code>" entries

The spoken clips the voice-over templates name are made by tools/voiceover/make_voiceover.py.
Output is sorted and has no time stamps, so running the tool twice gives the same bytes.
"""
import argparse
import json
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import contentlib as cl  # noqa: E402

STREAMING = os.path.join(cl.CONTENT, "StreamingAssets")
RESOURCES = os.path.join(cl.CONTENT, "Resources")


def dumps(value):
    return json.dumps(value, ensure_ascii=False, indent=2) + "\n"


def localised(items, stamp):
    return {
        "update": stamp,
        "data": [{"item_name": name, "items": [{"key": k, "value": v} for k, v in pairs]} for name, pairs in items],
    }


def desc_file(lang, stamp):
    items = []
    for d in cl.dinosaurs():
        texts = cl.dino_texts(d, lang)
        items.append((d["id"], [(k, texts[k]) for k in cl.DINO_KEYS]))
    return localised(items, stamp)


def ui_file(lang, stamp):
    return localised([("ui", [(k, lang["ui"][k]) for k in cl.ui_keys()])], stamp)


def legacy(text):
    # The older format marks an untranslated entry with exactly "-".
    return cl.MISSING if cl.is_missing(text) else text


def legacy_file(lang, stamp):
    ui = [legacy(lang["ui"][k]) for k in cl.ui_keys()]
    if "legacy_ui_length" in lang:
        ui = ui[: lang["legacy_ui_length"]]
    out = {"ui": ui, "NAME": [], "DIETARY": [], "SUBCLASS": [], "DESC": [], "FUN_FACT": []}
    for d in cl.main_series():
        t = cl.dino_texts(d, lang)
        out["NAME"].append(legacy(t["name"]))
        out["DIETARY"].append(legacy(t["dietary"]))
        out["SUBCLASS"].append(legacy(t["subclass"]))
        out["DESC"].append(legacy(t["desc"]))
        out["FUN_FACT"].append(legacy(t["fun_fact"]))
    out["update"] = stamp
    out["rtl"] = int(lang["rtl"])
    return out


def language_list(langs, stamp):
    return {
        "country": [l["country"] for l in langs],
        "sk_country": [l["code"] for l in langs],
        "last_update": [stamp for _ in langs],
        "thumb_url": "icon_lang/eng.png",
        "update": stamp,
        "status": "built-in",
    }


def template(name, component, fields):
    return {"name": name, "components": [{"type": component, "fields": fields}]}


def vo_template(code, pack_id, kind):
    entries = []
    for d in cl.dinosaurs():
        entry = {"name": d["id"]}
        if cl.spoken_text(d, cl.language(code), kind) is not None:
            entry["vo"] = "res:" + cl.clip_path(code, kind, d["id"])
        entries.append(entry)  # a dinosaur without a text keeps its entry, without a clip
    return template("VO_" + pack_id, "VOPack", {"id": pack_id, "lang": code, "voSet": entries})


def data_pack(code):
    pack = cl.config()["packs"][code]
    fields = {
        "desc": "res:Packs/Text/dino_%s_desc" % code,
        "ui": "res:Packs/Text/dino_%s_ui" % code,
    }
    title = "res:" + cl.title_pack(code) if pack["title"] else None
    modes = pack["desc_modes"]
    preset = "third_grade" if "third_grade" in modes else (modes[0] if modes else None)
    if title:
        fields["titleVOPack"] = title
    if preset:
        fields["descVOPack"] = "res:" + cl.desc_pack(code, preset)
    sets = []
    if pack["audio_sets"]:
        for mode in sorted(modes, key=lambda m: cl.MODES[m]):
            s = {"audioSetId": cl.MODES[mode]}
            if title:
                s["titleVOPack"] = title
            s["descVOPack"] = "res:" + cl.desc_pack(code, mode)
            sets.append(s)
    fields["audioSet"] = sets
    return template("DataPack_" + code, "DataPack", fields)


def outputs():
    cfg = cl.config()
    stamp = cfg["stamp"]
    langs = cl.languages()
    for lang in langs:
        cl.check_language(lang)
    files = {}
    lang_dir = os.path.join(STREAMING, "language")
    for lang in langs:
        code = lang["code"]
        files[os.path.join(lang_dir, "dino_%s_desc.json" % code)] = dumps(desc_file(lang, stamp))
        files[os.path.join(lang_dir, "dino_%s_ui.json" % code)] = dumps(ui_file(lang, stamp))
        files[os.path.join(lang_dir, code + ".json")] = dumps(legacy_file(lang, stamp))
    listing = dumps(language_list(langs, stamp))
    files[os.path.join(STREAMING, "Lang", "langlist.json")] = listing
    files[os.path.join(STREAMING, "langlist.json")] = listing

    entries = {}
    for code in cl.pack_languages():
        lang = cl.language(code)
        text_dir = os.path.join(RESOURCES, "Packs", "Text")
        files[os.path.join(text_dir, "dino_%s_desc.json" % code)] = dumps(desc_file(lang, stamp))
        files[os.path.join(text_dir, "dino_%s_ui.json" % code)] = dumps(ui_file(lang, stamp))
        files[os.path.join(RESOURCES, "Packs", "DataPack_%s.prefab" % code)] = dumps(data_pack(code))
        for path, pack_id, kind in cl.voice_packs(code):
            files[os.path.join(RESOURCES, path + ".prefab")] = dumps(vo_template(code, pack_id, kind))
        key = cfg["asset_name"].replace("*", code)
        entries[key] = {"template": "res:Packs/DataPack_" + code}
    files[os.path.join(cl.CONTENT, "catalogue", "catalogue.json")] = dumps({"entries": dict(sorted(entries.items()))})
    return files


def stale(files):
    """Generated files of earlier runs that this run no longer makes."""
    owned = [os.path.join(RESOURCES, "Packs", "Text"), os.path.join(RESOURCES, "Packs", "VO")]
    out = []
    for folder in owned:
        if os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                p = os.path.join(folder, name)
                if p not in files:
                    out.append(p)
    packs = os.path.join(RESOURCES, "Packs")
    if os.path.isdir(packs):
        for name in sorted(os.listdir(packs)):
            p = os.path.join(packs, name)
            if name.startswith("DataPack_") and p not in files:
                out.append(p)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 when a file would change")
    ap.add_argument("--gaps", action="store_true", help="list the texts left out on purpose and exit")
    args = ap.parse_args()
    try:
        if args.gaps:
            for lang in cl.languages():
                for item, key in cl.gaps(lang):
                    print("%s %s %s" % (lang["code"], item, key))
            return 0
        files = outputs()
    except (cl.ContentError, KeyError, ValueError) as e:
        print("make_content: %s" % e, file=sys.stderr)
        return 1
    changed = []
    for path, text in sorted(files.items()):
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            changed.append(path)
            if not args.check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                tmp = path + ".tmp"
                with open(tmp, "w", encoding="utf-8", newline="\n") as f:
                    f.write(text)
                os.replace(tmp, path)
    old_files = stale(files)
    if not args.check:
        for p in old_files:
            os.remove(p)
    rel = lambda p: os.path.relpath(p, cl.ROOT)
    if args.check:
        for p in changed + old_files:
            print("out of date: " + rel(p))
        return 1 if changed or old_files else 0
    print("%d files, %d written, %d removed" % (len(files), len(changed), len(old_files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
