#!/usr/bin/env python3
"""Writes the dinosaur models, their skeletons and the size-comparison figure as glTF binaries.

    tools/models/make_models.py                    # every dinosaur of content/dinosaurs.json + human
    tools/models/make_models.py tyrannosaurus ...  # only these (and "human")
    tools/models/make_models.py --list             # ids, triangle counts and sizes, writes nothing

Output: content/Resources/Models/<id>.glb, <id>_skeleton.glb, human.glb. Standard library only;
the same input gives the same bytes. See docs/content-models.md.
"""
import argparse
import json
import math
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import clips as clipmod  # noqa: E402
import species  # noqa: E402
from geom import MeshBuilder, add, euler, quat_mul  # noqa: E402
from glb import ARRAY, ELEMENTS, FLOAT, U8, U16, Gltf  # noqa: E402
from parts import ellipsoid, tube  # noqa: E402
from rig import Rig, build, solid  # noqa: E402

CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))
OUT = os.path.join(CONTENT, "Resources", "Models")
CARD_WIDTH_M = 0.063
CARD_SCALE = 2.0
SPAN_UNITS = 0.95 * CARD_WIDTH_M / CARD_SCALE  # longest horizontal span of a model, in model units
CLIP_ORDER = ["idle", "roar", "action", "walk", "a1", "a2"]


class Placement:
    """Real metres -> model units: scaled, centred over the origin, turned to face the engine's +Z."""

    def __init__(self, scale, cx, cz, floor=0.0):
        self.s, self.cx, self.cz, self.floor = scale, cx, cz, floor

    def point(self, p):
        # glTF is right-handed and the importer mirrors z; head towards -z here faces +z there
        return (-(p[0] - self.cx) * self.s, (p[1] - self.floor) * self.s, -(p[2] - self.cz) * self.s)

    def offset(self, d):
        return (-d[0] * self.s, d[1] * self.s, -d[2] * self.s)

    @staticmethod
    def direction(n):
        return (-n[0], n[1], -n[2])

    @staticmethod
    def quat(q):
        return (-q[0], q[1], -q[2], q[3])


def bounds(points):
    xs, ys, zs = [p[0] for p in points], [p[1] for p in points], [p[2] for p in points]
    return (min(xs), min(ys), min(zs)), (max(xs), max(ys), max(zs))


def shadow_mesh(rx, rz, rings=6, segs=32):
    mb = MeshBuilder()
    centre = mb.vertex((0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 1.0), [(0, 1.0)])
    prev = None
    for r in range(1, rings + 1):
        t = r / rings
        a = max(0.0, 1.0 - t) ** 1.6
        row = []
        for s in range(segs):
            ang = 2 * math.pi * s / segs
            row.append(mb.vertex((rx * t * math.cos(ang), 0.0, rz * t * math.sin(ang)), (0.0, 0.0, 0.0, a), [(0, 1.0)]))
        if prev is None:
            for s in range(segs):
                mb.tri.append((centre, row[(s + 1) % segs], row[s]))
        else:
            for s in range(segs):
                a0, a1, b0, b1 = prev[s], prev[(s + 1) % segs], row[s], row[(s + 1) % segs]
                mb.tri.append((a0, a1, b0))
                mb.tri.append((a1, b1, b0))
        prev = row
    for k in range(len(mb.pos)):
        mb.nrm[k] = (0.0, 1.0, 0.0)
    # faces up (counter-clockwise seen from above)
    return mb


def write_model(path, name, rig, mb, clips, place, extras, shadow, prefix):
    g = Gltf()
    js = g.json
    # the skin
    pos = [place.point(p) for p in mb.pos]
    nrm = [place.direction(n) for n in mb.nrm]
    col = [tuple(int(round(max(0.0, min(1.0, c)) * 255)) for c in cc) for cc in mb.col]
    # turning 180 degrees about y keeps the winding; nothing to swap
    attrs = {"POSITION": g.accessor(pos, "VEC3", target=ARRAY, bounds=True),
             "NORMAL": g.accessor(nrm, "VEC3", target=ARRAY),
             "COLOR_0": g.accessor(col, "VEC4", U8, target=ARRAY, normalized=True),
             "JOINTS_0": g.accessor(mb.jnt, "VEC4", U8, target=ARRAY),
             "WEIGHTS_0": g.accessor(mb.wgt, "VEC4", target=ARRAY)}
    idx = [i for t in mb.tri for i in t]
    if len(pos) > 65535:
        raise ValueError("%s: too many vertices (%d)" % (name, len(pos)))
    ind = g.accessor(idx, "SCALAR", U16, target=ELEMENTS)
    mat = g.material({"name": "skin", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.0,
                                                                "roughnessFactor": 0.85}})
    body_mesh = g.mesh("body", attrs, ind, mat)
    # joints
    root_node = g.node(name, extras=extras, children=[])
    js["scenes"][0]["nodes"] = [root_node]
    arm_node = g.node("Armature", children=[])
    js["nodes"][root_node]["children"].append(arm_node)
    jnodes = []
    for i, jn in enumerate(rig.names):
        par = rig.parents[i]
        wp = place.point(rig.pos[i])
        pp = place.point(rig.pos[par]) if par >= 0 else (0.0, 0.0, 0.0)
        t = (wp[0] - pp[0], wp[1] - pp[1], wp[2] - pp[2])
        jnodes.append(g.node(jn, translation=[_r(v) for v in t]))
    for i, par in enumerate(rig.parents):
        if par >= 0:
            js["nodes"][jnodes[par]].setdefault("children", []).append(jnodes[i])
        else:
            js["nodes"][arm_node]["children"].append(jnodes[i])
    ibm = []
    for i in range(len(rig.names)):
        wp = place.point(rig.pos[i])
        ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -wp[0], -wp[1], -wp[2], 1))
    js["skins"] = [{"name": "skeleton", "joints": jnodes, "skeleton": jnodes[0],
                    "inverseBindMatrices": g.accessor(ibm, "MAT4")}]
    body_node = g.node("body", mesh=body_mesh, skin=0)
    js["nodes"][root_node]["children"].append(body_node)
    # contact shadow
    if shadow:
        smb, lift = shadow
        spos = [(p[0], lift, p[2]) for p in smb.pos]
        scol = [tuple(int(round(c * 255)) for c in cc) for cc in smb.col]
        sattrs = {"POSITION": g.accessor(spos, "VEC3", target=ARRAY, bounds=True),
                  "NORMAL": g.accessor(smb.nrm, "VEC3", target=ARRAY),
                  "COLOR_0": g.accessor(scol, "VEC4", U8, target=ARRAY, normalized=True)}
        sidx = g.accessor([i for t in smb.tri for i in t], "SCALAR", U16, target=ELEMENTS)
        smat = g.material({"name": "shadow", "alphaMode": "BLEND", "doubleSided": False,
                           "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 0, 0.55], "metallicFactor": 0.0,
                                                    "roughnessFactor": 1.0},
                           "extensions": {"KHR_materials_unlit": {}}})
        js["extensionsUsed"] = ["KHR_materials_unlit"]
        snode = g.node("shadow", mesh=g.mesh("shadow", sattrs, sidx, smat))
        js["nodes"][root_node]["children"].append(snode)
    # clips
    anims = []
    lengths = {}
    for cname in CLIP_ORDER:
        if cname not in clips:
            continue
        T, fn, loop = clips[cname]
        times, poses = clipmod.sample(fn, T, loop)
        lengths[cname] = T
        tin = g.accessor([float(t) for t in times], "SCALAR", bounds=True)
        samplers, channels = [], []
        joints_moved = sorted({j for p in poses for j in p.rot if rig.has(j)}, key=rig.j)
        for jn in joints_moved:
            ji = rig.j(jn)
            vals = [place.quat(p.rot.get(jn, (0.0, 0.0, 0.0, 1.0))) for p in poses]
            vals = _continuous(vals)
            samplers.append({"input": tin, "output": g.accessor(vals, "VEC4"), "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": jnodes[ji], "path": "rotation"}})
        if any(p.move for p in poses):
            base = js["nodes"][jnodes[0]]["translation"]
            vals = []
            for p in poses:
                m = place.offset(p.move or (0.0, 0.0, 0.0))
                vals.append((base[0] + m[0], base[1] + m[1], base[2] + m[2]))
            samplers.append({"input": tin, "output": g.accessor(vals, "VEC3"), "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": jnodes[0], "path": "translation"}})
        anims.append({"name": cname, "samplers": samplers, "channels": channels,
                      "extras": {"loop": bool(loop)}})
    if prefix:
        anims += [dict(a, name=prefix + "_" + a["name"]) for a in list(anims)]
    js["animations"] = anims
    size = g.write(path)
    return size, lengths


def _continuous(qs):
    out = []
    prev = None
    for q in qs:
        if prev is not None and sum(a * b for a, b in zip(q, prev)) < 0:
            q = tuple(-c for c in q)
        out.append(tuple(_r(c) for c in q))
        prev = q
    return out


def _r(x):
    return float("%.7g" % x)


def make_dinosaur(dino, write=True):
    desc = species.describe(dino)
    rig, mb = build(desc)
    srig, smb = build(desc, skeleton=True)
    clips, speed = clipmod.all_clips(rig, desc, dino["id"])
    lo, hi = bounds(mb.pos)
    ext_x, ext_z = hi[0] - lo[0], hi[2] - lo[2]
    span = max(ext_x, ext_z)
    scale = SPAN_UNITS / span
    # the lowest point of the feet stands on the ground
    place = Placement(scale, (lo[0] + hi[0]) * 0.5, (lo[2] + hi[2]) * 0.5, lo[1])
    # real size over the model's own: the stated length (wingspan for pterosaurs) is what counts
    real_span, real_model_span = (float(dino["wingspan_m"]), ext_x) if "wingspan_m" in dino else \
        (float(dino["length_m"]), ext_z)
    extras = {"id": dino["id"], "name": dino.get("name", dino["id"]), "length_m": float(dino["length_m"]),
              "hip_height_m": float(dino["hip_height_m"]), "height_m": round(hi[1] - lo[1], 3),
              "metres_per_unit": round(real_span / (real_model_span * scale), 4), "walk_speed_mps": round(speed, 3),
              "walk_speed": round(speed * scale, 5)}
    if "wingspan_m" in dino:
        extras["wingspan_m"] = float(dino["wingspan_m"])
    sh = shadow_mesh(ext_x * 0.5 * scale * (0.8 if ext_x > ext_z else 1.6), ext_z * 0.5 * scale * 0.85)
    lift = 0.0002
    info = {"id": dino["id"], "triangles": mb.triangle_count() + sh.triangle_count(),
            "skeleton_triangles": smb.triangle_count() + sh.triangle_count(), "joints": len(rig.names),
            "span_units": round(span * scale, 4), "extras": extras}
    if write:
        os.makedirs(OUT, exist_ok=True)
        size, lengths = write_model(os.path.join(OUT, dino["id"] + ".glb"), dino["id"], rig, mb, clips, place, extras,
                                    (sh, lift), dino["id"])
        sx = dict(extras, skeleton=True)
        # the bones stand on the ground too: the skeleton's own lowest point, same span and centre
        splace = Placement(scale, place.cx, place.cz, bounds(smb.pos)[0][1])
        ssize, _ = write_model(os.path.join(OUT, dino["id"] + "_skeleton.glb"), dino["id"] + "_skeleton", srig, smb,
                               clips, splace, sx, (sh, lift), dino["id"])
        info["bytes"] = size + ssize
        info["clips"] = {k: round(v, 3) for k, v in lengths.items()}
    return info


def make_human(write=True):
    """A plain figure, 1.75 m tall, in metres, facing +Z, with an idle clip."""
    rig = Rig()
    mb = MeshBuilder()
    j = rig.add
    j("root", None, (0, 0.95, 0))
    j("spine1", "root", (0, 1.12, 0))
    j("chest", "spine1", (0, 1.32, 0))
    j("neck1", "chest", (0, 1.48, 0))
    j("head", "neck1", (0, 1.58, 0))
    for s, sx in (("L", 1), ("R", -1)):
        j("thigh." + s, "root", (sx * 0.1, 0.92, 0))
        j("shin." + s, "thigh." + s, (sx * 0.1, 0.5, 0.01))
        j("foot." + s, "shin." + s, (sx * 0.1, 0.08, 0))
        j("upperarm." + s, "chest", (sx * 0.2, 1.43, 0))
        j("forearm." + s, "upperarm." + s, (sx * 0.23, 1.14, -0.01))
        j("hand." + s, "forearm." + s, (sx * 0.25, 0.88, 0.01))
    skin = (0.86, 0.68, 0.54)
    shirt = (0.2, 0.42, 0.7)
    trousers = (0.2, 0.22, 0.28)
    w = lambda *names: (lambda u: [(rig.j(n), 1.0 / len(names)) for n in names])
    R = lambda a, b, c: (a, b, c)
    tube(mb, [(0, 0.86, 0), (0, 0.95, 0), (0, 1.12, 0), (0, 1.32, 0), (0, 1.45, 0)],
         [R(0.16, 0.1, 0.1), R(0.17, 0.11, 0.11), R(0.15, 0.1, 0.1), R(0.19, 0.11, 0.11), R(0.12, 0.07, 0.07)],
         lambda u: [(rig.j(["root", "root", "spine1", "chest", "chest"][min(4, int(round(u)))]), 1.0)],
         lambda p, o, u: (trousers if p[1] < 0.98 else shirt) + (1.0,), segs=18, rings=17, ref=(1, 0, 0))
    tube(mb, [(0, 1.44, 0), (0, 1.5, 0), (0, 1.56, 0)], [R(0.05, 0.05, 0.05)] * 3, w("neck1"),
         lambda p, o, u: skin + (1.0,), segs=10, rings=5)
    ellipsoid(mb, (0, 1.655, 0.01), (0.085, 0.11, 0.1), [(rig.j("head"), 1.0)],
              lambda p, o, u: ((0.25, 0.17, 0.1) if (o[1] > 0.3 or o[2] < -0.3) and p[1] > 1.6 else skin) + (1.0,),
              segs=16, stacks=10)
    for s, sx in (("L", 1), ("R", -1)):
        tube(mb, [(sx * 0.1, 0.97, 0), (sx * 0.1, 0.92, 0), (sx * 0.1, 0.5, 0.01), (sx * 0.1, 0.09, 0)],
             [R(0.075, 0.08, 0.08), R(0.075, 0.08, 0.08), R(0.055, 0.06, 0.06), R(0.045, 0.045, 0.045)],
             lambda u, s=s: [(rig.j(["root", "thigh." + s, "shin." + s][min(2, int(u))]), 1.0)],
             lambda p, o, u: trousers + (1.0,), segs=12, rings=13, ref=(1, 0, 0))
        ellipsoid(mb, (sx * 0.1, 0.04, 0.05), (0.05, 0.04, 0.13), [(rig.j("foot." + s), 1.0)],
                  lambda p, o, u: (0.15, 0.12, 0.1, 1.0), segs=10, stacks=6)
        tube(mb, [(sx * 0.17, 1.43, 0), (sx * 0.2, 1.43, 0), (sx * 0.23, 1.14, -0.01), (sx * 0.25, 0.88, 0.01)],
             [R(0.05, 0.05, 0.05), R(0.05, 0.05, 0.05), R(0.04, 0.04, 0.04), R(0.033, 0.033, 0.033)],
             lambda u, s=s: [(rig.j(["chest", "upperarm." + s, "forearm." + s][min(2, int(u))]), 1.0)],
             lambda p, o, u: (shirt if p[1] > 1.2 else skin) + (1.0,), segs=10, rings=13, ref=(0, 0, 1))
        ellipsoid(mb, (sx * 0.255, 0.82, 0.01), (0.025, 0.06, 0.04), [(rig.j("hand." + s), 1.0)],
                  lambda p, o, u: skin + (1.0,), segs=8, stacks=5)

    def idle(t):
        p = clipmod.Pose()
        wv = 2 * math.pi * t / 4.0
        p.pitch("chest", -1.0 * math.sin(wv))
        p.yaw("head", 6 * math.sin(wv))
        p.roll("upperarm.L", 2 * math.sin(wv))
        p.roll("upperarm.R", -2 * math.sin(wv))
        return p
    place = Placement(1.0, 0.0, 0.0)
    lo, hi = bounds(mb.pos)
    extras = {"id": "human", "name": "Human", "height_m": round(hi[1] - lo[1], 3), "metres_per_unit": 1.0}
    info = {"id": "human", "triangles": mb.triangle_count(), "height": round(hi[1], 3)}
    if write:
        sh = shadow_mesh(0.3, 0.25)
        write_model(os.path.join(OUT, "human.glb"), "human", rig, mb, {"idle": (4.0, idle, True)}, place, extras,
                    (sh, 0.002), None)
    return info


def load_dinosaurs():
    with open(os.path.join(CONTENT, "dinosaurs.json"), encoding="utf-8") as f:
        return json.load(f)["dinosaurs"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("ids", nargs="*")
    ap.add_argument("--list", action="store_true", help="print what would be made, write nothing")
    args = ap.parse_args()
    dinos = load_dinosaurs()
    known = {d["id"] for d in dinos} | {"human"}
    for i in args.ids:
        if i not in known:
            sys.exit("make_models.py: unknown id %r" % i)
    for d in dinos:
        if args.ids and d["id"] not in args.ids:
            continue
        if d["id"] not in species.SPECIES:
            sys.exit("make_models.py: no body description for %r" % d["id"])
        if "hip_height_m" not in d:
            sys.exit("make_models.py: %r has no hip_height_m in dinosaurs.json" % d["id"])
        info = make_dinosaur(d, write=not args.list)
        print(json.dumps(info))
    if not args.ids or "human" in args.ids:
        print(json.dumps(make_human(write=not args.list)))


if __name__ == "__main__":
    main()
