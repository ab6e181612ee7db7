"""The joint tree of a model and the body built on it from a body description (see species.py)."""
import math

from geom import add, lerp3, mul, norm, smoothstep, sub, value_noise, MeshBuilder
from parts import blade, chain_weights, cone, ellipsoid, membrane, tube


class Rig:
    def __init__(self):
        self.names, self.parents, self.pos = [], [], []

    def add(self, name, parent, pos):
        if name in self.names:
            raise ValueError("joint %s twice" % name)
        self.names.append(name)
        self.parents.append(self.names.index(parent) if parent is not None else -1)
        self.pos.append(pos)
        return len(self.names) - 1

    def j(self, name):
        return self.names.index(name)

    def has(self, name):
        return name in self.names

    def children(self, i):
        return [k for k, p in enumerate(self.parents) if p == i]


class Palette:
    """Colour of a point of the skin: countershaded base, the species' pattern, accents."""

    def __init__(self, base, belly, mark, pattern, seed, scale, accent=None, eye=(0.85, 0.6, 0.1)):
        self.base, self.belly, self.mark = base, belly, mark
        self.pattern, self.seed, self.scale = pattern, seed, scale
        self.accent = accent or mark
        self.eye = eye

    def skin(self, p, outward, amount=1.0):
        up = outward[1]
        c = _mix(self.belly, self.base, smoothstep(-0.55, 0.15, up))
        kind, freq, strength = self.pattern
        q = (p[0] / self.scale, p[1] / self.scale, p[2] / self.scale)
        m = 0.0
        dorsal = smoothstep(-0.2, 0.5, up)
        if kind == "stripes":
            m = smoothstep(0.35, 0.65, math.sin(q[2] * freq * 6.283 + value_noise(mul(q, 3.0), self.seed) * 2.5)) * dorsal
        elif kind == "spots":
            n = value_noise(mul(q, freq), self.seed)
            m = smoothstep(0.62, 0.72, n) * smoothstep(-0.4, 0.3, up)
        elif kind == "blotch":
            n = value_noise(mul(q, freq), self.seed) * 0.7 + value_noise(mul(q, freq * 2.3), self.seed + 7) * 0.3
            m = smoothstep(0.5, 0.62, n) * dorsal
        elif kind == "saddle":
            m = smoothstep(0.2, 0.6, math.sin(q[2] * freq * 6.283)) * smoothstep(0.1, 0.7, up)
        elif kind == "back":
            m = smoothstep(0.55, 0.9, up)
        # fine mottling keeps large surfaces from looking flat
        grain = (value_noise(mul(q, 40.0), self.seed + 3) - 0.5) * 0.10
        c = _mix(c, self.mark, m * strength * amount)
        return (_c(c[0] + grain), _c(c[1] + grain), _c(c[2] + grain), 1.0)


def _c(x):
    return 0.0 if x < 0 else 1.0 if x > 1 else x


def _mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def solid(rgb, shade=0.0):
    def f(p, outward, u):
        k = 1.0 - shade * (0.5 - 0.5 * outward[1])
        return (rgb[0] * k, rgb[1] * k, rgb[2] * k, 1.0)
    return f


def build(desc, skeleton=False):
    """Makes the rig and the skin (or bone) mesh from a body description dict."""
    rig = Rig()
    mb = MeshBuilder()
    pal = desc["palette"]
    ivory = (0.93, 0.89, 0.78)
    bone_col = solid(ivory, 0.35)

    # --- axial chain: stations from the tail tip to the snout ---
    st = desc["stations"]
    pts = [s["p"] for s in st]
    root_i = next(i for i, s in enumerate(st) if s.get("joint") == "root")
    prev = None
    # joints forward of the root
    for i in range(root_i, len(st)):
        name = st[i].get("joint")
        if name:
            rig.add(name, prev, st[i]["p"])
            prev = name
    prev = "root"
    for i in range(root_i - 1, -1, -1):
        name = st[i].get("joint")
        if name:
            rig.add(name, prev, st[i]["p"])
            prev = name
    owners = []
    for i in range(len(st) - 1):
        if i >= root_i:
            k = i
            while not st[k].get("joint"):
                k -= 1
        else:
            k = i + 1
            while not st[k].get("joint"):
                k += 1
        owners.append(rig.j(st[k]["joint"]))

    def axial_w(u):
        return chain_weights(owners, u, 0.5)

    desc["_axial_w"] = axial_w
    # jaw
    jw = desc["jaw"]
    rig.add("jaw", "head", jw["hinge"])

    # --- limbs ---
    for limb in desc["limbs"]:
        parent = limb["parent"]
        for name, p in zip(limb["joints"], limb["points"]):
            rig.add(name, parent, p)
            parent = name

    # --- skin ---
    if not skeleton:
        def body_col(p, outward, u):
            c = pal.skin(p, outward)
            return c
        tube(mb, pts, [s["r"] for s in st], axial_w, body_col, segs=desc.get("segs", 20),
             rings=desc.get("rings", 64), exponent=desc.get("exponent", 2.0))
        jaw_col = _jaw_colour(pal)
        tube(mb, [jw["hinge"], lerp3(jw["hinge"], jw["tip"], 0.5), jw["tip"]], jw["r"],
             lambda u: [(rig.j("jaw"), 1.0)], jaw_col, segs=12, rings=9)
        for limb in desc["limbs"]:
            if limb["kind"] != "wing":
                _limb_skin(mb, rig, limb, pal)
    else:
        _axial_bones(mb, rig, desc, pts, st, axial_w, bone_col)
        jp = [jw["hinge"], lerp3(jw["hinge"], jw["tip"], 0.5), jw["tip"]]
        tube(mb, jp, [(r[0] * 0.6, r[1] * 0.5, r[2] * 0.5) for r in jw["r"]], lambda u: [(rig.j("jaw"), 1.0)],
             bone_col, segs=8, rings=7)
        for limb in desc["limbs"]:
            if limb["kind"] != "wing":
                _limb_bones(mb, rig, limb, bone_col)

    # eyes (dark sockets on the skeleton)
    for sx in (1, -1):
        e = desc["eye"]
        c = (e["p"][0] * sx, e["p"][1], e["p"][2])
        if skeleton:
            ellipsoid(mb, c, (e["r"] * 1.2, e["r"] * 1.2, e["r"] * 1.2), [(rig.j("head"), 1.0)],
                      solid((0.18, 0.14, 0.1)), segs=8, stacks=5)
        else:
            ellipsoid(mb, c, (e["r"], e["r"], e["r"]), [(rig.j("head"), 1.0)], _eye_colour(pal, sx), segs=10, stacks=6)

    # ornaments: horns, plates, sails, crests, clubs, wings...
    for orn in desc.get("ornaments", []):
        orn(mb, rig, desc, skeleton, bone_col if skeleton else None)
    return rig, mb


def _jaw_colour(pal):
    def f(p, outward, u):
        if outward[1] > 0.55:
            return (0.55, 0.18, 0.16, 1.0)  # mouth
        return pal.skin(p, outward, 0.5)
    return f


def _eye_colour(pal, sx):
    def f(p, outward, u):
        lateral = outward[0] * sx
        if lateral > 0.82:
            return (0.03, 0.03, 0.03, 1.0)
        if lateral > 0.45:
            return (pal.eye[0], pal.eye[1], pal.eye[2], 1.0)
        return (0.15, 0.12, 0.1, 1.0)
    return f


def _limb_skin(mb, rig, limb, pal):
    names = limb["joints"]
    pts = [limb["top"]] + list(limb["points"])
    owners = [rig.j(limb["parent"])] + [rig.j(n) for n in names[:-1]]
    radii = limb["radii"]

    def col(p, outward, u):
        return pal.skin(p, outward, 0.6)
    tube(mb, pts, radii, lambda u: chain_weights(owners, u, 0.45), col, segs=limb.get("segs", 12),
         rings=limb.get("rings", (len(pts) - 1) * 4 + 1), exponent=limb.get("exponent", 2.0))
    for toe in limb.get("toes", []):
        base, tip, r = toe
        cone(mb, base, tip, r, [(rig.j(names[-1]), 1.0)], lambda p, o, u: pal.skin(p, o, 0.3), segs=6, rings=2)
        pad = limb.get("pad", False)
        cone(mb, tip, add(tip, mul(norm(sub(tip, base)), r * (0.9 if pad else 2.2))), r * 0.7, [(rig.j(names[-1]), 1.0)],
             solid((0.55, 0.5, 0.42) if pad else (0.22, 0.19, 0.16)), segs=6, rings=1)


def _limb_bones(mb, rig, limb, col):
    names = limb["joints"]
    pts = list(limb["points"])
    for k in range(len(pts) - 1):
        a, b = pts[k], pts[k + 1]
        r = limb["radii"][k + 1][0] * 0.45
        w = [(rig.j(names[k]), 1.0)]
        tube(mb, [a, lerp3(a, b, 0.15), lerp3(a, b, 0.5), lerp3(a, b, 0.85), b],
             [(r * 1.6, r * 1.6, r * 1.6), (r, r, r), (r * 0.8, r * 0.8, r * 0.8), (r, r, r), (r * 1.5, r * 1.5, r * 1.5)],
             lambda u, w=w: w, col, segs=7, rings=9)
    for toe in limb.get("toes", []):
        base, tip, r = toe
        cone(mb, base, tip, r * 0.5, [(rig.j(names[-1]), 1.0)], col, segs=5, rings=2)
    if limb.get("girdle"):
        c, rr = limb["girdle"]
        ellipsoid(mb, c, rr, [(rig.j(limb["parent"]), 1.0)], col, segs=8, stacks=5)


def _axial_bones(mb, rig, desc, pts, st, axial_w, col):
    """Vertebrae along the axial curve, ribs around the chest, a skull shell."""
    from geom import catmull_list
    n = len(pts)
    head_u = next(i for i, s in enumerate(st) if s.get("joint") == "head")
    count = desc.get("vertebrae", 44)
    for k in range(count):
        u = (head_u) * (k + 0.5) / count
        c = catmull_list(pts, u)
        w, ht, hb = catmull_list([s["r"] for s in st], u)
        a = catmull_list(pts, max(u - 0.05, 0))
        b = catmull_list(pts, min(u + 0.05, n - 1))
        t = norm(sub(b, a))
        up_off = ht * 0.55
        centre = add(c, (0, up_off, 0))
        size = max(0.12 * min(w, ht) + 0.01 * desc["L"], 0.004 * desc["L"])
        seg_len = desc["L"] * 0.6 / count
        ellipsoid(mb, centre, (size, size, max(seg_len * 0.42, size * 0.6)), axial_w(u), col, segs=6, stacks=4,
                  axes=((1, 0, 0), norm((0, t[2], -t[1])) if abs(t[1]) < 0.99 else (0, 0, 1), t))
        if desc["ribs"][0] <= u <= desc["ribs"][1] and k % 2 == 0:
            for sx in (1, -1):
                arc = []
                for m in range(7):
                    ang = math.pi * 0.5 - math.pi * 0.95 * m / 6
                    arc.append(add(c, (sx * w * 0.9 * math.cos(ang), ht * 0.5 * max(math.sin(ang), 0) +
                                       hb * 0.9 * min(math.sin(ang), 0), 0)))
                rr = size * 0.3
                tube(mb, arc, [(rr, rr, rr)] * len(arc), lambda uu, u=u: axial_w(u), col, segs=5, rings=13,
                     ref=(0, 0, 1))
        # neural spines on the back (tall on sail-backed animals)
        spine_h = desc.get("neural", 0.0)
        if spine_h and desc["ribs"][0] - 1.0 <= u <= desc["ribs"][1] + 0.5:
            cone(mb, centre, add(centre, (0, spine_h(u), 0)), size * 0.45, axial_w(u), col, segs=5, rings=1)
    # skull: the head stations in bone colour, a little smaller, with a hollow look from sockets
    hs = [s for s in st[head_u:]]
    tube(mb, [s["p"] for s in hs], [(s["r"][0] * 0.85, s["r"][1] * 0.85, s["r"][2] * 0.8) for s in hs],
         lambda u: [(rig.j("head"), 1.0)], col, segs=14, rings=13)
    # pelvis
    hip = pts[next(i for i, s in enumerate(st) if s.get("joint") == "root")]
    r = st[next(i for i, s in enumerate(st) if s.get("joint") == "root")]["r"]
    ellipsoid(mb, hip, (r[0] * 0.6, r[1] * 0.55, r[0] * 0.9), [(rig.j("root"), 1.0)], col, segs=10, stacks=6)
