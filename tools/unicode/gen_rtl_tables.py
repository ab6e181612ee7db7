#!/usr/bin/env python3
"""Generates the Unicode tables of the right-to-left conversion (src/rtl/generated/).

Reads the Unicode Character Database files installed by Debian's unicode-data package:
UnicodeData.txt, ArabicShaping.txt, BidiBrackets.txt, BidiMirroring.txt and
extracted/DerivedBidiClass.txt (for the default classes of unassigned code points).
The output is deterministic; commit it together with the data version it names.
"""
import argparse
import os
import re
import sys

# Must match the enumerations in src/rtl/UnicodeProperties.h (checked by static_asserts emitted below).
BIDI_CLASSES = ["L", "R", "AL", "EN", "ES", "ET", "AN", "CS", "NSM", "BN", "B", "S", "WS", "ON",
                "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"]
JOINING_TYPES = ["U", "D", "R", "L", "C", "T"]
BRACKET_TYPES = {"n": 0, "o": 1, "c": 2}
FORMS = ["isolated", "final", "initial", "medial"]
MAX_CP = 0x10FFFF

# Property word: bits 0-4 bidi class, 5-7 joining type, 8 Bidi_Mirrored, 9-10 bracket type.
MIRRORED_BIT = 8
BRACKET_SHIFT = 9


def data_lines(path):
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def parse_range(text):
    if ".." in text:
        a, b = text.split("..")
        return int(a, 16), int(b, 16)
    v = int(text, 16)
    return v, v


def read_version(ucd):
    with open(os.path.join(ucd, "BidiTest.txt"), encoding="utf-8") as f:
        m = re.search(r"BidiTest-(\d+\.\d+\.\d+)\.txt", f.readline())
    return m.group(1) if m else "unknown"


def read_unicode_data(ucd):
    """Returns (general category, bidi class, mirrored, decomposition) per listed code point."""
    entries = {}
    first = None
    for fields in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp = int(fields[0], 16)
        name = fields[1]
        record = (fields[2], fields[4], fields[9] == "Y", fields[5])
        if name.endswith(", First>"):
            first = cp
            continue
        if name.endswith(", Last>"):
            for c in range(first, cp + 1):
                entries[c] = record
            first = None
            continue
        entries[cp] = record
    return entries


def read_bidi_classes(ucd, unicode_data):
    classes = [None] * (MAX_CP + 1)
    path = os.path.join(ucd, "extracted", "DerivedBidiClass.txt")
    long_names = {"Left_To_Right": "L", "Right_To_Left": "R", "Arabic_Letter": "AL",
                  "European_Terminator": "ET", "Boundary_Neutral": "BN"}
    # @missing lines give the defaults of unassigned code points; later lines are more specific.
    with open(path, encoding="utf-8") as f:
        for raw in f:
            m = re.match(r"#\s*@missing:\s*([0-9A-Fa-f.]+)\s*;\s*(\w+)", raw)
            if m:
                a, b = parse_range(m.group(1))
                value = long_names.get(m.group(2), m.group(2))
                for c in range(a, b + 1):
                    classes[c] = value
    for fields in data_lines(path):
        a, b = parse_range(fields[0])
        for c in range(a, b + 1):
            classes[c] = fields[1]
    for cp, (_, bidi, _, _) in unicode_data.items():
        if classes[cp] != bidi:
            sys.exit(f"bidi class of U+{cp:04X} differs: {classes[cp]} vs {bidi}")
    for c in range(MAX_CP + 1):
        if classes[c] not in BIDI_CLASSES:
            sys.exit(f"unknown bidi class {classes[c]} at U+{c:04X}")
    return classes


def read_joining(ucd, unicode_data):
    """Joining types: ArabicShaping.txt, and T for unlisted Mn, Me and Cf (as that file says)."""
    types = {}
    groups = {}
    for fields in data_lines(os.path.join(ucd, "ArabicShaping.txt")):
        cp = int(fields[0], 16)
        types[cp] = fields[2]
        groups[cp] = fields[3]
    result = {}
    for cp, (gc, _, _, _) in unicode_data.items():
        if cp in types:
            continue
        if gc in ("Mn", "Me", "Cf"):
            result[cp] = "T"
    result.update(types)
    return result, groups


def read_mirroring(ucd):
    pairs = {}
    for fields in data_lines(os.path.join(ucd, "BidiMirroring.txt")):
        pairs[int(fields[0], 16)] = int(fields[1], 16)
    return pairs


def read_brackets(ucd):
    brackets = {}
    for fields in data_lines(os.path.join(ucd, "BidiBrackets.txt")):
        brackets[int(fields[0], 16)] = (int(fields[1], 16), BRACKET_TYPES[fields[2]])
    return brackets


def canonical_singleton(cp, unicode_data):
    """The canonical equivalent of a bracket with a singleton decomposition (U+2329 -> U+3008)."""
    entry = unicode_data.get(cp)
    if entry and entry[3] and not entry[3].startswith("<"):
        parts = entry[3].split()
        if len(parts) == 1:
            return int(parts[0], 16)
    return cp


def read_forms(unicode_data, joining_groups):
    """Contextual forms of single letters, and the lam-alef ligatures, from the <form> decompositions."""
    forms = {}
    lam_alef = {}
    for cp in sorted(unicode_data):
        decomposition = unicode_data[cp][3]
        m = re.match(r"<(isolated|final|initial|medial)>\s+(.*)", decomposition)
        if not m:
            continue
        form = m.group(1)
        parts = [int(p, 16) for p in m.group(2).split()]
        if len(parts) == 1:
            base = parts[0]
            if unicode_data.get(base, ("",))[0] not in ("Lo",):
                continue  # spacing forms of marks (U+FE70 and the like) are not letter forms
            slot = forms.setdefault(base, [0, 0, 0, 0])
            index = FORMS.index(form)
            if slot[index] == 0:
                slot[index] = cp
        elif len(parts) == 2 and parts[0] == 0x0644 and joining_groups.get(parts[1]) == "ALEF":
            if form not in ("isolated", "final"):
                sys.exit(f"unexpected lam-alef form at U+{cp:04X}")
            lam_alef.setdefault(parts[1], [0, 0])[0 if form == "isolated" else 1] = cp
    return forms, lam_alef


def build_two_stage(values, shift):
    block = 1 << shift
    blocks = {}
    stage1 = []
    stage2 = []
    for start in range(0, MAX_CP + 1, block):
        chunk = tuple(values[start:start + block])
        if chunk not in blocks:
            blocks[chunk] = len(stage2) // block
            stage2.extend(chunk)
        stage1.append(blocks[chunk])
    return stage1, stage2


def format_array(ctype, name, values, per_line=16, fmt="{}"):
    out = [f"inline constexpr {ctype} {name}[{len(values)}] = {{"]
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(fmt.format(v) for v in values[i:i + per_line]) + ",")
    out.append("};")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ucd", default="/usr/share/unicode", help="folder of the Unicode data files")
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "src", "rtl", "generated"))
    args = parser.parse_args()

    version = read_version(args.ucd)
    unicode_data = read_unicode_data(args.ucd)
    bidi = read_bidi_classes(args.ucd, unicode_data)
    joining, groups = read_joining(args.ucd, unicode_data)
    mirroring = read_mirroring(args.ucd)
    brackets = read_brackets(args.ucd)
    forms, lam_alef = read_forms(unicode_data, groups)

    words = [0] * (MAX_CP + 1)
    for c in range(MAX_CP + 1):
        word = BIDI_CLASSES.index(bidi[c])
        word |= JOINING_TYPES.index(joining.get(c, "U")) << 5
        entry = unicode_data.get(c)
        if entry and entry[2]:
            word |= 1 << MIRRORED_BIT
        if c in brackets:
            word |= brackets[c][1] << BRACKET_SHIFT
        words[c] = word

    best = None
    for shift in range(5, 10):
        s1, s2 = build_two_stage(words, shift)
        size = len(s1) * 2 + len(s2) * 2
        if best is None or size < best[0]:
            best = (size, shift, s1, s2)
    _, shift, stage1, stage2 = best

    header = (f"// Generated by tools/unicode/gen_rtl_tables.py from the Unicode {version} data files. Do not edit.\n"
              "// Included once, by src/rtl/UnicodeProperties.cpp.\n")
    os.makedirs(args.out, exist_ok=True)

    props = [header, f'inline constexpr const char* kUnicodeVersion = "{version}";', ""]
    for i, name in enumerate(BIDI_CLASSES):
        props.append(f"static_assert(static_cast<int>(BidiClass::{name}) == {i});")
    for i, name in enumerate(JOINING_TYPES):
        props.append(f"static_assert(static_cast<int>(JoiningType::{name}) == {i});")
    props += ["",
              f"inline constexpr unsigned kPropertyShift = {shift};",
              f"inline constexpr unsigned kMirroredBit = {MIRRORED_BIT};",
              f"inline constexpr unsigned kBracketShift = {BRACKET_SHIFT};",
              format_array("std::uint16_t", "kPropertyStage1", stage1),
              format_array("std::uint16_t", "kPropertyStage2", stage2, fmt="0x{:03X}"),
              ""]
    mirror_rows = [f"{{0x{a:04X}, 0x{b:04X}}}" for a, b in sorted(mirroring.items())]
    props.append(format_array("CodePointPair", "kMirrorPairs", mirror_rows, per_line=6))
    props.append("")
    bracket_rows = []
    for cp, (pair, _) in sorted(brackets.items()):
        bracket_rows.append(f"{{0x{cp:04X}, 0x{canonical_singleton(pair, unicode_data):04X}, "
                            f"0x{canonical_singleton(cp, unicode_data):04X}}}")
    props.append(format_array("BracketEntry", "kBrackets", bracket_rows, per_line=4))
    props.append("")

    first, last = min(forms), max(forms)
    form_rows = []
    for base in range(first, last + 1):
        f = forms.get(base, [0, 0, 0, 0])
        form_rows.append("{" + ", ".join(f"0x{v:04X}" for v in f) + "}")
    props.append(f"inline constexpr char32_t kFormsFirst = 0x{first:04X};")
    props.append(f"inline constexpr char32_t kFormsLast = 0x{last:04X};")
    props.append("// isolated, final, initial, medial; 0 where the letter has no such form")
    props.append(format_array("ArabicForms", "kForms", form_rows, per_line=4))
    props.append("")
    lam_rows = [f"{{0x{alef:04X}, 0x{iso:04X}, 0x{fin:04X}}}" for alef, (iso, fin) in sorted(lam_alef.items())]
    props.append("// alef, lam-alef isolated, lam-alef final")
    props.append(format_array("LamAlefEntry", "kLamAlef", lam_rows, per_line=4))
    props.append("")

    path = os.path.join(args.out, "UnicodeTables.inc")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(props))
    print(f"wrote {os.path.normpath(path)}: Unicode {version}, block shift {shift}, "
          f"{len(stage1)} + {len(stage2)} property words, {len(mirroring)} mirror pairs, "
          f"{len(brackets)} brackets, {len(forms)} letters with forms, {len(lam_alef)} lam-alef ligatures")


if __name__ == "__main__":
    main()
