#!/usr/bin/env python3
"""Writes 1 MiB seeds nested as deep as their size allows into the corpora of the fuzz targets
of JSON (and XML) readers, so that every replay and every fuzz run starts from documents far
beyond each reader's depth limit.  Deterministic; rerun to rewrite them:
    tools/fuzz/make_deep_seeds.py fuzz
"""
import pathlib
import sys

SIZE = 1 << 20


def nested(opening: str, closing: str, prefix: str = "", suffix: str = "", inner: str = "") -> str:
    levels = (SIZE - len(prefix) - len(suffix) - len(inner)) // (len(opening) + len(closing))
    return prefix + opening * levels + inner + closing * levels + suffix


def arrays(prefix: str = "", suffix: str = "") -> str:
    return nested("[", "]", prefix, suffix)


def objects(prefix: str = "", suffix: str = "") -> str:
    return nested('{"a":', "}", prefix, suffix, "1")


def xml() -> str:
    head = '<?xml version="1.0" encoding="utf-8"?>\n<ArrayOfFuzzItem>'
    tail = "</ArrayOfFuzzItem>"
    return nested("<a>", "</a>", head, tail)


def main() -> None:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "fuzz")
    seeds = {
        "settings": {"deep_arrays_1mb.json": arrays(), "deep_objects_1mb.json": objects()},
        "content": {"deep_arrays_1mb.json": arrays(), "deep_field_1mb.json": arrays('{"dinos":', "}")},
        "analytics": {"deep_message_1mb.json": objects('{"data":', "}")},
        "assets": {"deep_catalogue_1mb.json": arrays('{"Pack_eng":', "}")},
        "model": {"deep_extras_1mb.gltf": arrays('{"asset":{"version":"2.0"},"nodes":[{"extras":', "}]}")},
        "readers": {"deep_targets_1mb.json": objects('{"width_mm":63,"targets":', "}")},
        "scene": {"deep_field_1mb.json": arrays('{"objects":[{"name":"A","transform":{"position":', "}}]}"),
                  "deep_children_1mb.json": nested('{"name":"A","children":[', "]}", '{"objects":[', "]}")},
        "foundation": {"deep_items_1mb.xml": xml()},
    }
    for target, files in seeds.items():
        for name, text in files.items():
            path = root / target / "corpus" / name
            path.write_text(text, encoding="utf-8")
            print(f"{path}: {len(text)} bytes")


if __name__ == "__main__":
    main()
