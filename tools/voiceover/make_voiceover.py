#!/usr/bin/env python3
"""Speaks the dinosaurs' names and descriptions with espeak-ng and stores them as Ogg Vorbis.

    tools/voiceover/make_voiceover.py                 # every clip the packs name
    tools/voiceover/make_voiceover.py --lang eng      # one language
    tools/voiceover/make_voiceover.py --list          # print the clips and their texts, make nothing

The clips, their texts and their voices come from tools/content/contentlib.py (the same
source as the pack templates), under content/Resources/Packs/Audio/<code>/title/<id>.ogg and
.../<code>/desc_<mode>/<id>.ogg. espeak-ng writes a WAV; sox turns it into mono Ogg Vorbis at
the rate and quality of tools/content/packs.json, with sox's repeatable random numbers (-R)
for the resampler's dither; the stream serial number is then set from the clip's path (page
checksums recomputed), so every run gives the same bytes. Clips whose language no longer has them are removed.
Needs: espeak-ng, sox (with Ogg Vorbis).
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content"))
import contentlib as cl  # noqa: E402

RESOURCES = os.path.join(cl.CONTENT, "Resources")
AUDIO = os.path.join(RESOURCES, "Packs", "Audio")


def ogg_crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


CRC_TABLE = ogg_crc_table()


def ogg_crc(data):
    crc = 0
    for b in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ CRC_TABLE[((crc >> 24) & 0xFF) ^ b]
    return crc


def set_serial(data, serial):
    """Rewrites every page's stream serial number and checksum; fails on anything but one stream."""
    out = bytearray(data)
    pos = 0
    first = None
    while pos < len(out):
        if out[pos:pos + 4] != b"OggS" or pos + 27 > len(out):
            raise ValueError("not an Ogg page at byte %d" % pos)
        nseg = out[pos + 26]
        size = 27 + nseg + sum(out[pos + 27:pos + 27 + nseg])
        old = struct.unpack_from("<I", out, pos + 14)[0]
        if first is None:
            first = old
        elif old != first:
            raise ValueError("more than one logical stream")
        struct.pack_into("<I", out, pos + 14, serial)
        struct.pack_into("<I", out, pos + 22, 0)
        struct.pack_into("<I", out, pos + 22, ogg_crc(out[pos:pos + size]))
        pos += size
    return bytes(out)


def espeak_has_voice(voice):
    listing = subprocess.run(["espeak-ng", "--voices"], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in listing.splitlines()[1:]:
        parts = line.split()
        if len(parts) > 1:
            names.add(parts[1])
    return voice in names


def speak(text, voice, wav, speed):
    # The text goes on standard input, never through a shell.
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-w", wav, "--stdin"],
                   input=text.encode("utf-8"), check=True, capture_output=True)


def encode(wav, ogg, rate, quality):
    # -R: the same dither noise on every run.
    subprocess.run(["sox", "-R", wav, "-r", str(rate), "-c", "1", "-C", str(quality), ogg], check=True, capture_output=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--lang", action="append", help="only this language (repeatable)")
    ap.add_argument("--list", action="store_true", help="print the clips and their texts; make nothing")
    args = ap.parse_args()
    cfg = cl.config()["voice"]
    clips = [c for c in cl.clips() if not args.lang or c[1] in args.lang]
    if args.list:
        for path, code, voice, text in clips:
            print("%s\t%s\t%s" % (path, voice, text))
        return 0
    for tool in ("espeak-ng", "sox"):
        if shutil.which(tool) is None:
            print("make_voiceover: %s is not installed" % tool, file=sys.stderr)
            return 1
    voices = sorted({c[2] for c in clips})
    lacking = [v for v in voices if not espeak_has_voice(v)]
    if lacking:
        print("make_voiceover: espeak-ng has no voice %s" % ", ".join(lacking), file=sys.stderr)
        return 1
    for path, code, voice, text in clips:
        # espeak-ng reads Japanese kana only; a kanji would come out as "Chinese letter".
        if voice == "ja" and any("\u4e00" <= ch <= "\u9fff" for ch in text):
            print("make_voiceover: %s: the Japanese text to speak has kanji; write it in kana" % path, file=sys.stderr)
            return 1
    wanted = set()
    made = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path, code, voice, text in clips:
            target = os.path.join(RESOURCES, path + ".ogg")
            wanted.add(os.path.normpath(target))
            wav = os.path.join(tmp, "clip.wav")
            ogg = os.path.join(tmp, "clip.ogg")
            try:
                speak(text, voice, wav, cfg["speed_wpm"])
                encode(wav, ogg, cfg["rate_hz"], cfg["vorbis_quality"])
                with open(ogg, "rb") as f:
                    data = set_serial(f.read(), zlib.crc32(path.encode("utf-8")) & 0x7FFFFFFF)
            except (subprocess.CalledProcessError, ValueError) as e:
                detail = getattr(e, "stderr", b"") or b""
                print("make_voiceover: %s: %s %s" % (path, e, detail.decode("utf-8", "replace").strip()), file=sys.stderr)
                return 1
            old = open(target, "rb").read() if os.path.exists(target) else None
            if old != data:
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target + ".tmp", "wb") as f:
                    f.write(data)
                os.replace(target + ".tmp", target)
                made += 1
    removed = 0
    langs = set(args.lang) if args.lang else None
    if os.path.isdir(AUDIO):
        for dirpath, _, files in sorted(os.walk(AUDIO)):
            code = os.path.relpath(dirpath, AUDIO).split(os.sep)[0]
            if langs is not None and code not in langs:
                continue
            for name in sorted(files):
                p = os.path.normpath(os.path.join(dirpath, name))
                if p not in wanted:
                    os.remove(p)
                    removed += 1
    total = sum(os.path.getsize(p) for p in wanted)
    print("%d clips (%.1f MB), %d written, %d removed" % (len(clips), total / 1e6, made, removed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
