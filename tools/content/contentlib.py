"""The app's texts, built from content/dinosaurs.json and tools/content/texts/<code>.json.

Shared by make_content.py (the language files, packs and catalogue) and by
tools/voiceover/make_voiceover.py (the spoken clips), so that both agree on every text,
file name and pack layout. Standard library only.
"""
import json
import os

TOOLS_DIR = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(TOOLS_DIR, "..", ".."))
CONTENT = os.path.join(ROOT, "content")
TEXTS = os.path.join(TOOLS_DIR, "texts")

# AudioSetMode values of the voice-over sets.
MODES = {"preschool": 0, "third_grade": 1, "sixth_grade": 2}
MODE_SOURCE = {"preschool": "pre", "third_grade": "third", "sixth_grade": "sixth"}

# Keys of a dinosaur's item in the localised JSON, in file order.
DINO_KEYS = ["name", "dietary", "subclass", "desc", "desc_preschool", "desc_sixth_grade", "fun_fact",
             "era", "habitat", "length", "weight"]
# Keys every language must write itself (the rest are made from the shared tables).
WRITTEN = ["name", "pre", "third", "sixth", "fun"]

MISSING = "-"

PERSIAN_DIGITS = str.maketrans("0123456789", "۰۱۲۳۴۵۶۷۸۹")


class ContentError(Exception):
    pass


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def config():
    return read_json(os.path.join(TOOLS_DIR, "packs.json"))


def dinosaurs():
    data = read_json(os.path.join(CONTENT, "dinosaurs.json"))["dinosaurs"]
    ids = [d["id"] for d in data]
    if len(set(ids)) != len(ids):
        raise ContentError("dinosaurs.json lists an identifier twice")
    main = [d for d in data if d.get("tag") != "edu"]
    if len(main) != 20:
        raise ContentError("the main series must have 20 dinosaurs, dinosaurs.json has %d" % len(main))
    if data[:20] != main:
        raise ContentError("the main series must come first in dinosaurs.json")
    return data


def main_series():
    return [d for d in dinosaurs() if d.get("tag") != "edu"]


def language(code):
    lang = read_json(os.path.join(TEXTS, code + ".json"))
    if lang.get("code") != code:
        raise ContentError("texts/%s.json says it is %r" % (code, lang.get("code")))
    return lang


def languages():
    return [language(c) for c in config()["languages"]]


def ui_keys():
    """The interface keys, in the positions of the older format's `ui` array."""
    return list(language("eng")["ui"].keys())


def is_missing(text):
    return text is None or text.strip() in ("", MISSING)


# ---- numbers and measures -------------------------------------------------------------------

def number(value, lang):
    n = lang["numbers"]
    if float(value).is_integer():
        s = str(int(value))
    else:
        s = ("%.2f" % value).rstrip("0").rstrip(".")
        s = s.replace(".", n["decimal"])
    if n.get("digits") == "persian":
        s = s.translate(PERSIAN_DIGITS)
    return s


def plural_form(value, rule):
    integer = float(value).is_integer()
    if rule == "none":
        return "other"
    if rule == "en":
        return "one" if value == 1 else "other"
    if rule == "es":
        return "one" if value == 1 else "other"
    if rule == "fr":
        return "one" if value < 2 else "other"
    if rule == "he":
        # Whole numbers above one take the plural, fractions the bare unit ("1.5 מטר").
        if value == 1:
            return "one"
        return "other" if integer else "unit"
    if rule == "ar":
        # Counted nouns: 1 and 2 stand alone, 3-10 take the plural, 11-99 the singular with
        # tanween; hundreds and fractions the plain singular.
        if not integer:
            return "other"
        v = int(value)
        if v == 1:
            return "one"
        if v == 2:
            return "two"
        last = v % 100
        if 3 <= last <= 10:
            return "few"
        if 11 <= last <= 99:
            return "many"
        return "other"
    raise ContentError("unknown plural rule " + rule)


def measure(value, unit, lang):
    forms = lang["units"][unit]
    form = plural_form(value, lang["numbers"]["plural"])
    word = forms.get(form, forms["other"])
    if form in ("one", "two") and lang["numbers"]["plural"] in ("ar", "he"):
        return word  # the word carries the number ("متران", "מטר אחד")
    return lang["numbers"]["unit_format"].format(n=number(value, lang), u=word)


def weight(kg, lang):
    if kg >= 1000:
        t = kg / 1000.0
        t = round(t, 1) if t < 10 else round(t)
        return measure(t, "t", lang)
    return measure(kg if kg < 10 else round(kg), "kg", lang)


def millions(value, lang):
    n = lang["numbers"]
    if n["million"] == "cjk":
        man = int(value) * 100  # in units of 10 000
        oku, rest = divmod(man, 10000)
        text = ""
        if oku:
            text += str(oku) + n["oku"]
        if rest:
            text += str(rest) + n["man"]
        return text
    return number(value, lang)


def time_phrase(mya, lang):
    older, younger = mya
    if older == younger:
        return lang["phrases"]["time_about"].format(**{"from": millions(older, lang)})
    return lang["phrases"]["time_range"].format(**{"from": millions(older, lang), "to": millions(younger, lang)})


def form(entry, which):
    if isinstance(entry, dict):
        return entry.get(which, entry["name"])
    return entry


def french_article(name):
    return ("L'" if name[:1].lower() in "aeiouyéèâœ" else "Le ") + name


def facts(dino, lang, name):
    place = lang["places"][dino["lived"]["region"]]
    era = lang["eras"][dino["era"]]
    values = {
        "name": name,
        "le_name": french_article(name),
        "place": form(place, "name"),
        "place_in": form(place, "in"),
        "era": form(era, "name"),
        "era_in": form(era, "in"),
        "time": time_phrase(dino["mya"], lang),
        "length": measure(dino["length_m"], "m", lang),
        "weight": weight(dino["weight_kg"], lang),
    }
    if "wingspan_m" in dino:
        values["wingspan"] = measure(dino["wingspan_m"], "m", lang)
        return lang["phrases"]["facts_wings"].format(**values)
    return lang["phrases"]["facts"].format(**values)


# ---- the texts of one dinosaur ----------------------------------------------------------------

def dino_texts(dino, lang):
    """The localised JSON item of a dinosaur: key -> text, "-" where the language lacks it."""
    src = lang["dinos"].get(dino["id"])
    if src is None:
        raise ContentError("%s has no texts for %s" % (lang["code"], dino["id"]))
    for key in WRITTEN:
        if key not in src or not isinstance(src[key], str) or not src[key].strip():
            raise ContentError("%s: %s has no %r (write \"-\" to leave it out on purpose)" % (lang["code"], dino["id"], key))
    name = src["name"]
    sixth = src["sixth"]
    if is_missing(sixth) or is_missing(name):
        sixth_text = MISSING
    else:
        sixth_text = facts(dino, lang, name) + lang["phrases"].get("join", " ") + sixth
    place = lang["places"][dino["lived"]["region"]]
    texts = {
        "name": name,
        "dietary": lang["diets"][dino["diet"]],
        "subclass": lang["classes"][dino["class"]],
        "desc": src["third"],
        "desc_preschool": src["pre"],
        "desc_sixth_grade": sixth_text,
        "fun_fact": src["fun"],
        "era": form(lang["eras"][dino["era"]], "name"),
        "habitat": form(place, "name"),
        "length": measure(dino["length_m"], "m", lang),
        "weight": weight(dino["weight_kg"], lang),
    }
    for key in lang.get("missing", {}).get(dino["id"], []):
        if key not in texts:
            raise ContentError("%s: unknown key %r in \"missing\"" % (lang["code"], key))
        texts[key] = MISSING
    return texts


def spoken_text(dino, lang, kind):
    """What a clip says: kind is "title" or a mode name; None when the text is missing."""
    src = lang["dinos"][dino["id"]]
    texts = dino_texts(dino, lang)
    if kind == "title":
        text = src.get("name_speech", texts["name"])
    elif kind == "third_grade" and "third_speech" in src and not is_missing(texts["desc"]):
        text = src["third_speech"]
    else:
        text = texts[{"preschool": "desc_preschool", "third_grade": "desc", "sixth_grade": "desc_sixth_grade"}[kind]]
    return None if is_missing(text) else text


def check_language(lang):
    """Every language has every interface key and every dinosaur; English has no gaps."""
    english = language("eng")
    code = lang["code"]
    keys = list(english["ui"].keys())
    extra = sorted(set(lang["ui"]) - set(keys))
    absent = [k for k in keys if k not in lang["ui"]]
    if extra or absent:
        raise ContentError("%s: interface keys differ from English (missing %s, unknown %s)" % (code, absent, extra))
    ids = [d["id"] for d in dinosaurs()]
    unknown = sorted(set(lang["dinos"]) - set(ids))
    if unknown:
        raise ContentError("%s: texts for unknown dinosaurs %s" % (code, unknown))
    for table in ("diets", "classes", "eras", "places"):
        lacking = sorted(set(english[table]) - set(lang[table]))
        if lacking:
            raise ContentError("%s: %s lacks %s" % (code, table, lacking))
    for d in dinosaurs():
        texts = dino_texts(d, lang)
        if code == "eng":
            gaps = [k for k, v in texts.items() if is_missing(v)]
            if gaps:
                raise ContentError("English is every text's fallback and may not leave %s of %s out" % (gaps, d["id"]))
    if code == "eng":
        gaps = [k for k, v in lang["ui"].items() if is_missing(v)]
        if gaps:
            raise ContentError("English may not leave interface texts out: %s" % gaps)


def gaps(lang):
    """Where a language leaves a text out on purpose (item, key), for the report and the docs."""
    out = []
    for k, v in lang["ui"].items():
        if is_missing(v):
            out.append(("ui", k))
    for d in dinosaurs():
        for k, v in dino_texts(d, lang).items():
            if is_missing(v):
                out.append((d["id"], k))
    return out


# ---- packs and clips ------------------------------------------------------------------------

def pack_languages():
    cfg = config()
    return [c for c in cfg["languages"] if c in cfg["packs"]]


def title_pack(code):
    return "Packs/VO/VO_%s_title" % code


def desc_pack(code, mode):
    return "Packs/VO/VO_%s_desc_%s" % (code, mode)


def clip_path(code, kind, dino_id):
    """A clip under content/Resources, without extension ("res:" reference path)."""
    folder = "title" if kind == "title" else "desc_" + kind
    return "Packs/Audio/%s/%s/%s" % (code, folder, dino_id)


def voice_packs(code):
    """[(template path, pack id, kind)] of a language's voice-over packs."""
    pack = config()["packs"][code]
    out = []
    if pack["title"]:
        out.append((title_pack(code), code + "_title", "title"))
    for mode in pack["desc_modes"]:
        if mode not in MODES:
            raise ContentError("%s: unknown voice-over mode %r" % (code, mode))
        out.append((desc_pack(code, mode), "%s_desc_%s" % (code, mode), mode))
    return out


def clips():
    """Every spoken clip: (res path, language code, espeak voice, text), sorted by path."""
    out = []
    for code in pack_languages():
        lang = language(code)
        for _, _, kind in voice_packs(code):
            for d in dinosaurs():
                text = spoken_text(d, lang, kind)
                if text is not None:
                    out.append((clip_path(code, kind, d["id"]), code, lang["voice"], text))
    return sorted(out)
