#!/usr/bin/env python3
"""Synthesises the dinosaurs' sounds, the button sounds and the menu music with sox.

    tools/sounds/make_sounds.py            # every sound
    tools/sounds/make_sounds.py --list     # what would be made, with lengths and pitches

Per dinosaur of content/dinosaurs.json: <id>_idle.ogg (breathing, snorts or chirps), <id>_roar.ogg
and <id>_action.ogg (what its "action" clip does: a bite, a tail swipe, a wing beat...), under
content/Resources/!TesselKit/Audio/SFX/; buttons there too; the menu music under .../Audio/BGM/.
The voice follows the animal's size: the pitch falls and the roar grows longer with its length (a
large theropod's roar is low and long, a small one's chirp high and short), and the kind of call
follows its group. sox's repeatable random numbers (-R) make the noise the same each run, and the
Ogg stream serial number is set from the file name, so every run gives the same bytes.
Needs: sox with Ogg Vorbis.
"""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "voiceover"))
import make_voiceover as vo  # noqa: E402  (Ogg serial numbers)
sys.path.insert(0, os.path.join(HERE, "..", "models"))
from clips import ACTIONS  # noqa: E402

CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))
AUDIO = os.path.join(CONTENT, "Resources", "!TesselKit", "Audio")
SFX = os.path.join(AUDIO, "SFX")
BGM = os.path.join(AUDIO, "BGM")
RATE = 22050
QUALITY = 2

CALLS = {  # the kind of voice of each group
    "theropod": "growl", "pterosaur": "screech", "early_bird": "chirp", "sauropod": "rumble",
    "ceratopsian": "bellow", "stegosaur": "bellow", "ankylosaur": "bellow", "ornithopod": "honk",
    "pachycephalosaur": "bellow",
}


def size_of(d):
    """0 for the smallest (half a metre) to 1 for the largest (25 m), on a log scale."""
    L = float(d.get("wingspan_m", d["length_m"])) if d["class"] == "pterosaur" else float(d["length_m"])
    return max(0.0, min(1.0, (math.log(L) - math.log(0.5)) / (math.log(25) - math.log(0.5))))


def pitch(s):
    """Fundamental in Hz: 2 kHz at half a metre down to 45 Hz at 25 m."""
    return math.exp(math.log(2000) + (math.log(45) - math.log(2000)) * s)


def sox(*args):
    r = subprocess.run(["sox", "-R", "-V1"] + [str(a) for a in args], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError("sox %s: %s" % (" ".join(str(a) for a in args), r.stderr.strip()))


def fd(kind, fade_in, dur, fade_out):
    """sox fade arguments whose in and out never overlap."""
    fi = min(fade_in, dur * 0.45)
    fo = min(fade_out, dur * 0.5)
    return ["fade", kind, "%.3f" % fi, "%.3f" % dur, "%.3f" % fo]


class Voice:
    def __init__(self, tmp, seed):
        self.tmp, self.n, self.seed = tmp, 0, seed

    def part(self, *synth_and_effects):
        self.n += 1
        out = os.path.join(self.tmp, "p%03d.wav" % self.n)
        sox("-n", "-r", RATE, "-c", 1, "-b", 16, out, *synth_and_effects)
        return out

    def silence(self, d):
        return self.part("trim", 0, d)

    def then(self, *parts, fx=()):
        """The parts one after the other, then the effects `fx`."""
        self.n += 1
        out = os.path.join(self.tmp, "c%03d.wav" % self.n)
        sox(*parts, out, *fx)
        return out

    def mix(self, *parts):
        self.n += 1
        out = os.path.join(self.tmp, "m%03d.wav" % self.n)
        sox("-m", *parts, out)
        return out


def call(v, kind, f, dur, s):
    """One call of the animal: a voiced tone with a growl, shaped by its kind."""
    d = "%.3f" % dur
    if kind == "growl":
        tone = v.part("synth", d, "sawtooth", "%.1f:%.1f" % (f * 1.25, f * 0.8), "tremolo", 18 + 14 * (1 - s), 55,
                      "overdrive", 12, "lowpass", f * 14, *fd("q", 0.1, dur, dur * 0.4), "vol", 0.6)
        rasp = v.part("synth", d, "brownnoise", "lowpass", f * 10, "tremolo", 22, 70, *fd("q", 0.15, dur, dur * 0.5),
                      "vol", 0.45)
        return v.mix(tone, rasp)
    if kind == "chirp":
        n = 3
        pieces = []
        for k in range(n):
            pieces.append(v.part("synth", "%.3f" % (dur / n * 0.7), "sine", "%.0f:%.0f" % (f * 1.1, f * 1.6),
                                 "fade", "h", 0.01, "%.3f" % (dur / n * 0.7), 0.05, "vol", 0.7))
            pieces.append(v.silence("%.3f" % (dur / n * 0.3)))
        return v.then(*pieces)
    if kind == "screech":
        tone = v.part("synth", d, "square", "%.0f:%.0f" % (f * 1.4, f * 0.9), "tremolo", 30, 40,
                      "overdrive", 8, "highpass", f * 0.6, "lowpass", f * 8, *fd("q", 0.04, dur, dur * 0.5), "vol", 0.45)
        hiss = v.part("synth", d, "whitenoise", "bandpass", f * 2, f, *fd("q", 0.05, dur, dur * 0.5), "vol", 0.3)
        return v.mix(tone, hiss)
    if kind == "honk":
        tone = v.part("synth", d, "triangle", "%.1f:%.1f" % (f * 0.9, f * 1.05), "tremolo", 5, 25, "lowpass", f * 9,
                      *fd("q", 0.2, dur, dur * 0.45), "vol", 0.7)
        breath = v.part("synth", d, "pinknoise", "lowpass", f * 6, *fd("q", 0.3, dur, dur * 0.5), "vol", 0.2)
        return v.mix(tone, breath)
    if kind == "rumble":
        tone = v.part("synth", d, "sawtooth", "%.1f:%.1f" % (f * 1.1, f * 0.85), "tremolo", 9, 45, "lowpass", f * 10,
                      *fd("q", 0.35, dur, dur * 0.5), "vol", 0.7)
        air = v.part("synth", d, "brownnoise", "lowpass", 300, *fd("q", 0.3, dur, dur * 0.5), "vol", 0.5)
        return v.mix(tone, air)
    # bellow: a lowing call with a grunting edge
    tone = v.part("synth", d, "sawtooth", "%.1f:%.1f" % (f * 0.95, f * 1.1), "tremolo", 12, 35, "overdrive", 6,
                  "lowpass", f * 8, *fd("q", 0.15, dur, dur * 0.45), "vol", 0.6)
    grunt = v.part("synth", d, "brownnoise", "lowpass", f * 6, "tremolo", 14, 60, *fd("q", 0.1, dur, dur * 0.5),
                   "vol", 0.4)
    return v.mix(tone, grunt)


def breath(v, f, dur, lp):
    d = "%.3f" % dur
    return v.part("synth", d, "pinknoise", "lowpass", lp, "highpass", 60, *fd("q", dur * 0.45, dur, dur * 0.45),
                  "vol", 0.5)


def thud(v, f, dur):
    d = "%.3f" % dur
    body = v.part("synth", d, "sine", "%.0f:%.0f" % (max(f * 0.9, 45), max(f * 0.4, 30)), *fd("p", 0.005, dur, dur * 0.9),
                  "vol", 0.9)
    dust = v.part("synth", d, "brownnoise", "lowpass", 400, *fd("p", 0.005, dur, dur * 0.95), "vol", 0.6)
    return v.mix(body, dust)


def whoosh(v, dur, lo=300, hi=2500):
    d = "%.3f" % dur
    return v.part("synth", d, "pinknoise", "sinc", "%d-%d" % (lo, hi), *fd("q", dur * 0.45, dur, dur * 0.45), "vol", 0.7)


def snap(v, f):
    return v.part("synth", 0.09, "whitenoise", "lowpass", 3500, "fade", "p", 0.002, 0.09, 0.08, "vol", 0.9)


def idle_sound(v, d, s, f, kind):
    """Breathing: two breaths whose pitch and length follow the size; small animals add chirps."""
    bl = 0.5 + 1.3 * s
    lp = 200 + 2500 * (1 - s)
    parts = [breath(v, f, bl, lp), v.silence("%.3f" % (0.2 + 0.3 * s)), breath(v, f, bl * 0.8, lp * 0.8)]
    if kind in ("chirp", "screech") or s < 0.35:
        parts += [v.silence(0.15), call(v, "chirp" if kind != "screech" else "screech", f * 1.3, 0.35, s)]
    elif s > 0.55:
        parts += [call(v, kind, f * 0.9, 0.5 + 0.5 * s, s)]
    return v.then(*parts)


def roar_sound(v, d, s, f, kind):
    dur = 0.4 + 2.9 * s
    if kind == "chirp":
        dur = min(dur, 0.7)
    c = call(v, kind, f, dur, s)
    if s > 0.6:
        c = v.then(c, fx=("reverb", 30, 50, int(60 + 30 * s)))
    return c


def action_sound(v, d, s, f, kind):
    act = ACTIONS[d["id"]]
    if act == "bite":
        return v.then(call(v, kind, f * 1.1, 0.35 + 0.5 * s, s), snap(v, f), v.silence(0.05), snap(v, f))
    if act == "leap":
        return v.then(call(v, "chirp", f * 1.2, 0.4, s), whoosh(v, 0.35, 600, 4000), thud(v, 300, 0.15))
    if act == "flap":
        beats = [whoosh(v, 0.22, 200 if s > 0.3 else 500, 1800) for _ in range(3)]
        return v.then(beats[0], v.silence(0.08), beats[1], v.silence(0.08), beats[2], call(v, kind, f, 0.3, s))
    if act == "tailswipe":
        return v.then(whoosh(v, 0.35 + 0.3 * s, 150, 1500), thud(v, f, 0.3 + 0.4 * s), whoosh(v, 0.3 + 0.2 * s, 150, 1500))
    if act == "charge":
        return v.then(breath(v, f, 0.3, 900), breath(v, f, 0.3, 900), thud(v, f, 0.25), thud(v, f, 0.25),
                      call(v, kind, f, 0.6 + 0.4 * s, s))
    if act == "butt":
        return v.then(breath(v, f, 0.3, 1000), thud(v, 160, 0.25), snap(v, f), call(v, kind, f, 0.5, s))
    if act == "stomp":
        return v.then(call(v, kind, f, 1.0, s), thud(v, 50, 0.9))
    if act == "rear":
        return v.then(call(v, kind, f * 0.9, 0.9 + 0.6 * s, s), v.silence(0.1), call(v, kind, f * 1.1, 0.5, s))
    raise ValueError("no sound for action " + act)


def button_sounds(v):
    tap = v.part("synth", 0.06, "sine", "1400:900", "fade", "p", 0.002, 0.06, 0.05, "vol", 0.6)
    back = v.part("synth", 0.09, "sine", "700:420", "fade", "p", 0.002, 0.09, 0.07, "vol", 0.6)
    toggle = v.then(v.part("synth", 0.04, "sine", 1200, "fade", "p", 0.002, 0.04, 0.03, "vol", 0.5), v.silence(0.03),
                    v.part("synth", 0.05, "sine", 1600, "fade", "p", 0.002, 0.05, 0.04, "vol", 0.5))
    return {"button_tap": tap, "button_back": back, "button_toggle": toggle}


def music(v):
    """A calm 16-bar loop: a pentatonic melody over slow chords and a soft drum, 96 beats a minute."""
    beat = 60.0 / 96
    notes = [0, 2, 4, 7, 9, 12, 9, 7, 4, 7, 9, 4, 2, 0, 2, 4]
    chords = [[0, 4, 7], [-3, 0, 4], [-7, -3, 0], [-5, -1, 2]]
    base = 261.63
    bars = []
    for bar in range(8):
        ch = chords[bar % 4]
        pad = [v.part("synth", "%.3f" % (beat * 4), "sine", "%.2f" % (base / 2 * 2 ** (n / 12.0)), "fade", "q",
                      0.2, "%.3f" % (beat * 4), 0.3, "vol", 0.18) for n in ch]
        padmix = v.mix(*pad)
        mel = []
        for k in range(4):
            n = notes[(bar * 2 + k) % len(notes)] if k % 2 == 0 or bar % 2 else None
            if n is None:
                mel.append(v.silence("%.3f" % beat))
            else:
                mel.append(v.part("synth", "%.3f" % beat, "triangle", "%.2f" % (base * 2 ** (n / 12.0)), "fade", "p",
                                  0.01, "%.3f" % beat, beat * 0.7, "vol", 0.3))
        melody = v.then(*mel)
        drum = v.then(*[v.then(thud(v, 90, 0.2), v.silence("%.3f" % (beat - 0.2))) for _ in range(4)])
        drum = v.then(drum, fx=("vol", 0.35))
        bars.append(v.mix(padmix, melody, drum))
    loop = v.then(*bars)
    return v.then(loop, fx=("reverb", 40, 50, 60, "channels", 1))


def encode(wav, ogg, serial_name):
    tmp = ogg + ".tmp.ogg"
    sox(wav, "-r", RATE, "-c", 1, "-C", QUALITY, tmp)
    with open(tmp, "rb") as f:
        data = vo.set_serial(f.read(), zlib.crc32(serial_name.encode("utf-8")) & 0x7FFFFFFF)
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, ogg)


def length_of(wav):
    r = subprocess.run(["soxi", "-D", wav], check=True, capture_output=True, text=True)
    return float(r.stdout.strip())


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--list", action="store_true")
    args = ap.parse_args()
    if not shutil.which("sox"):
        sys.exit("make_sounds.py: needs sox")
    with open(os.path.join(CONTENT, "dinosaurs.json"), encoding="utf-8") as f:
        dinos = json.load(f)["dinosaurs"]
    os.makedirs(SFX, exist_ok=True)
    os.makedirs(BGM, exist_ok=True)
    made = {SFX: set(), BGM: set()}
    with tempfile.TemporaryDirectory() as tmp:
        for d in dinos:
            s = size_of(d)
            f = pitch(s)
            kind = CALLS[d["class"]]
            if d["class"] == "theropod" and s < 0.4:
                kind = "chirp"
            v = Voice(tmp, zlib.crc32(d["id"].encode()))
            for name, fn in (("idle", idle_sound), ("roar", roar_sound), ("action", action_sound)):
                wav = fn(v, d, s, f, kind)
                out = "%s_%s.ogg" % (d["id"], name)
                if args.list:
                    print("%-28s %-8s %6.0f Hz %5.2f s" % (out, kind, f, length_of(wav)))
                else:
                    encode(wav, os.path.join(SFX, out), out)
                made[SFX].add(out)
        v = Voice(tmp, 1)
        for name, wav in button_sounds(v).items():
            if not args.list:
                encode(wav, os.path.join(SFX, name + ".ogg"), name)
            made[SFX].add(name + ".ogg")
        wav = music(v)
        if args.list:
            print("menu_theme.ogg %.2f s" % length_of(wav))
        else:
            encode(wav, os.path.join(BGM, "menu_theme.ogg"), "menu_theme")
        made[BGM].add("menu_theme.ogg")
    if not args.list:
        for folder, keep in made.items():
            for f in os.listdir(folder):
                if f.endswith(".ogg") and f not in keep:
                    os.remove(os.path.join(folder, f))


if __name__ == "__main__":
    main()
