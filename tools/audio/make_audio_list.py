#!/usr/bin/env python3
"""Writes the audio controller's item list, content/Resources/!TesselKit/Data/AudioData.xml: one
item per sound file under !TesselKit/Audio/BGM (music) and !TesselKit/Audio/SFX (effects), named
like its file, in file-name order (music first). Run it again after sounds are added."""
import os
from xml.sax.saxutils import escape

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
KIT = os.path.join(ROOT, "content", "Resources", "!TesselKit")


def names(folder):
    path = os.path.join(KIT, "Audio", folder)
    if not os.path.isdir(path):
        return []
    return sorted(os.path.splitext(f)[0] for f in os.listdir(path) if f.endswith((".ogg", ".wav")))


def main():
    items = [("BGM", n) for n in names("BGM")] + [("SFX", n) for n in names("SFX")]
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<ArrayOfAudioData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
             'xmlns:xsd="http://www.w3.org/2001/XMLSchema">']
    for i, (kind, name) in enumerate(items, 1):
        lines += ["  <AudioData>", "    <id>%d</id>" % i, "    <name>%s</name>" % escape(name),
                  "    <soundType>%s</soundType>" % kind, "    <fileName>%s</fileName>" % escape(name), "  </AudioData>"]
    lines.append("</ArrayOfAudioData>")
    os.makedirs(os.path.join(KIT, "Data"), exist_ok=True)
    with open(os.path.join(KIT, "Data", "AudioData.xml"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d sounds" % len(items))


if __name__ == "__main__":
    main()
