"""A minimal glTF 2.0 binary writer: one buffer, accessors with bounds, deterministic bytes."""
import json
import struct

FLOAT, U8, U16 = 5126, 5121, 5123
ARRAY, ELEMENTS = 34962, 34963


class Gltf:
    def __init__(self):
        self.bin = bytearray()
        self.json = {"asset": {"version": "2.0", "generator": "kestrel tools/models"}, "scene": 0,
                     "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [], "accessors": [],
                     "bufferViews": [], "buffers": []}

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.json["bufferViews"].append(view)
        return len(self.json["bufferViews"]) - 1

    def accessor(self, values, kind, comp=FLOAT, target=None, normalized=False, bounds=False):
        """values: list of tuples (or floats for SCALAR)."""
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = []
        for v in values:
            if width == 1 and not isinstance(v, (tuple, list)):
                flat.append(v)
            else:
                flat.extend(v)
        fmt = {FLOAT: "f", U8: "B", U16: "H"}[comp]
        data = struct.pack("<%d%s" % (len(flat), fmt), *flat)
        acc = {"bufferView": self._view(data, target), "componentType": comp, "count": len(values), "type": kind}
        if normalized:
            acc["normalized"] = True
        if bounds:
            cols = [flat[c::width] for c in range(width)]
            acc["min"] = [_f32(min(c)) for c in cols]
            acc["max"] = [_f32(max(c)) for c in cols]
        self.json["accessors"].append(acc)
        return len(self.json["accessors"]) - 1

    def node(self, name, **kw):
        n = {"name": name}
        n.update({k: v for k, v in kw.items() if v is not None})
        self.json["nodes"].append(n)
        return len(self.json["nodes"]) - 1

    def material(self, m):
        self.json["materials"].append(m)
        return len(self.json["materials"]) - 1

    def mesh(self, name, attributes, indices, material):
        self.json["meshes"].append({"name": name, "primitives": [{"attributes": attributes, "indices": indices,
                                                                  "material": material, "mode": 4}]})
        return len(self.json["meshes"]) - 1

    def write(self, path):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.json["buffers"] = [{"byteLength": len(self.bin)}]
        js = json.dumps(self.json, separators=(",", ":")).encode("utf-8")
        while len(js) % 4:
            js += b" "
        total = 12 + 8 + len(js) + 8 + len(self.bin)
        out = struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(js), b"JSON") + js + \
            struct.pack("<I4s", len(self.bin), b"BIN\x00") + bytes(self.bin)
        with open(path + ".tmp", "wb") as f:
            f.write(out)
        import os
        os.replace(path + ".tmp", path)
        return len(out)


def _f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]
