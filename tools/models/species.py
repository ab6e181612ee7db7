"""Body descriptions of every species: the body plan of its group, its proportions and its marks.

Everything here is in metres of the real animal, x to the animal's left, y up, z towards the head,
origin on the ground under the hips. The generator scales to model units afterwards."""
import math

from geom import add, lerp3, mul, norm, sub
from parts import blade, cone, ellipsoid, membrane, tube
from rig import Palette, solid


def V(x, y, z):
    return (float(x), float(y), float(z))


# ---------------------------------------------------------------- axial chain

def axial(L, H, p, hips_y=None, shoulder_y=None):
    """Stations from the tail tip to the snout, with the head frame kept for ornaments."""
    g, d = p["girth"] * L, p["depth"] * L
    hy = hips_y if hips_y is not None else H + d * 0.15
    sy = shoulder_y if shoulder_y is not None else hy + p.get("chest_rise", 0.02) * L
    torso = p["torso"] * L
    st = []
    n = p.get("n_tail", 6)
    tail = p["tail"] * L
    droop = p.get("droop", 0.25) * H
    tail_r = p.get("tail_r", 1.0)
    for k in range(n):
        t = 1 - k / n
        z = -tail * t
        y = hy - droop * t ** 1.6 + p.get("tail_lift", 0.0) * L * math.sin(math.pi * t)
        f = (1 - t) ** p.get("tail_taper", 1.1) * 0.95 + 0.03
        st.append({"p": V(0, y, z), "r": (g * 0.85 * f * tail_r, d * 0.75 * f * tail_r, d * 0.8 * f * tail_r),
                   "joint": None if k == 0 else "tail%d" % (n - k)})
    st.append({"p": V(0, hy, 0), "r": (g * 0.9, d * 0.8, d * 0.85), "joint": "root"})
    belly_y = hy + (sy - hy) * 0.45
    st.append({"p": V(0, belly_y + p.get("hump", 0.0) * L, torso * 0.45),
               "r": (g, d * (0.9 + p.get("hump", 0.0) * 3), d * p.get("belly", 1.2)), "joint": "spine1"})
    st.append({"p": V(0, sy, torso * 0.85), "r": (g * 0.92, d * 0.85, d * p.get("chest_deep", 1.05)), "joint": "chest"})
    a = math.radians(p["neck_ang"])
    nd = V(0, math.sin(a), math.cos(a))
    base = V(0, sy + d * 0.15, torso)
    nn = p.get("n_neck", 2)
    neck = p["neck"] * L
    S = p["skull"] * L
    sw, sh = p["skull_w"] * S, p["skull_h"] * S
    nr0 = (g * p.get("neck_base", 0.7), d * 0.6, d * 0.75)
    nr1 = (max(sw * 0.42, p.get("neck_end", 0.0) * L), max(sh * 0.32, p.get("neck_end", 0.0) * L),
           max(sh * 0.36, p.get("neck_end", 0.0) * L))
    curve = p.get("neck_curve", 0.0)
    for j in range(nn):
        t = j / nn
        pos = add(base, mul(nd, neck * t))
        pos = add(pos, V(0, curve * neck * math.sin(math.pi * t), 0))
        st.append({"p": pos, "r": tuple(nr0[c] + (nr1[c] - nr0[c]) * t for c in range(3)), "joint": "neck%d" % (j + 1)})
    ph = add(base, mul(nd, neck))
    hp = math.radians(p.get("head_pitch", -8))
    h = V(0, math.sin(hp), math.cos(hp))
    lift = V(0, sh * 0.12, 0)
    back = p.get("skull_back", 0.0)
    prof = p.get("skull_profile", [(0.0, 0.5, 0.45, 0.35), (0.3, 0.5, 0.5, 0.3), (0.65, 0.33, 0.36, 0.22),
                                   (0.97, 0.18, 0.2, 0.14)])
    for k, (a_, w_, t_, b_) in enumerate(prof):
        st.append({"p": add(add(ph, mul(h, (a_ - back) * S)), lift), "r": (sw * w_, sh * t_, sh * b_),
                   "joint": "head" if k == 0 else None})
    jaw = {"hinge": add(ph, add(mul(h, 0.04 * S), V(0, -sh * 0.22, 0))),
           "tip": add(ph, add(mul(h, p.get("jaw_len", 0.93) * S), V(0, -sh * 0.24, 0))),
           "r": [(sw * 0.36, sh * 0.14, sh * 0.16), (sw * 0.3, sh * 0.13, sh * 0.13), (sw * 0.14, sh * 0.07, sh * 0.08)]}
    eye = {"p": add(ph, add(mul(h, p.get("eye_at", 0.28) * S), V(sw * p.get("eye_side", 0.4), sh * 0.3, 0))),
           "r": sh * p.get("eye_r", 0.09)}
    frame = {"ph": ph, "h": h, "S": S, "sw": sw, "sh": sh, "lift": lift, "hy": hy, "sy": sy, "torso": torso,
             "g": g, "d": d, "L": L, "H": H, "neck_base": base, "nd": nd, "neck": neck}
    return st, jaw, eye, frame


def head_pt(f, a, up, side=0.0):
    return add(add(add(f["ph"], mul(f["h"], a * f["S"])), f["lift"]), V(side * f["sw"], up * f["sh"], 0))


# ---------------------------------------------------------------- limbs

def hind_leg(f, sx, kind, r):
    H, g = f["H"], f["g"]
    x = sx * g * 0.72
    if kind == "digit":      # theropods, ornithopods: long foot, three toes
        pts = [V(x, H, 0), V(x * 1.1, H * 0.56, H * 0.14), V(x, H * 0.2, -H * 0.07), V(x, H * 0.03, H * 0.07)]
        radii = [(r * 1.0, r * 1.2, r * 1.2), (r * 1.05, r * 1.35, r * 1.35), (r * 0.62, r * 0.72, r * 0.72),
                 (r * 0.4, r * 0.42, r * 0.42), (r * 0.34, r * 0.26, r * 0.26)]
        toes = [(V(x, H * 0.03, H * 0.07), V(x + sx * a * H * 0.07, H * 0.018, H * 0.07 + H * 0.16), H * 0.025)
                for a in (-0.8, 0.0, 0.8)]
    else:                    # pillar legs with a round pad
        pts = [V(x, H, 0), V(x, H * 0.52, H * 0.06), V(x, H * 0.16, -H * 0.02), V(x, H * 0.035, H * 0.04)]
        radii = [(r * 1.05, r * 1.2, r * 1.2), (r * 1.05, r * 1.25, r * 1.25), (r * 0.8, r * 0.85, r * 0.85),
                 (r * 0.68, r * 0.68, r * 0.68), (r * 0.8, r * 0.75, r * 0.75)]
        toes = [(V(x + sx * a * r * 0.5, H * 0.03, H * 0.05), V(x + sx * a * r * 0.8, H * 0.02, H * 0.05 + r * 0.9),
                 r * 0.22) for a in (-1.0, 0.0, 1.0)]
    s = "L" if sx > 0 else "R"
    top = V(x * 0.6, f["hy"] + f["d"] * 0.35, -H * 0.03)
    return {"parent": "root", "joints": ["thigh." + s, "shin." + s, "foot." + s, "toe." + s], "points": pts,
            "top": top, "radii": radii, "toes": toes, "segs": 12, "kind": "leg", "pad": kind != "digit",
            "girdle": (V(x * 0.8, f["hy"], 0), (r * 0.5, r * 0.8, r * 1.2))}


def front_leg(f, sx, Hs, r, kind="pillar"):
    g, z = f["g"], f["torso"] * 0.9
    x = sx * g * 0.78
    sy = Hs
    if kind == "pillar":
        pts = [V(x, sy, z), V(x, sy * 0.55, z - sy * 0.05), V(x, sy * 0.16, z + sy * 0.02), V(x, sy * 0.035, z + sy * 0.05)]
    else:  # bent elbows (ornithopods, ceratopsians)
        pts = [V(x, sy, z), V(x * 1.15, sy * 0.55, z - sy * 0.12), V(x * 1.05, sy * 0.15, z + sy * 0.04),
               V(x * 1.05, sy * 0.03, z + sy * 0.1)]
    radii = [(r, r * 1.1, r * 1.1), (r * 1.0, r * 1.15, r * 1.15), (r * 0.8, r * 0.85, r * 0.85),
             (r * 0.66, r * 0.66, r * 0.66), (r * 0.74, r * 0.68, r * 0.68)]
    toes = [(V(x + sx * a * r * 0.45, sy * 0.03, z + sy * 0.06), V(x + sx * a * r * 0.7, sy * 0.02, z + sy * 0.06 + r * 0.8),
             r * 0.2) for a in (-1.0, 0.0, 1.0)]
    s = "L" if sx > 0 else "R"
    top = V(x * 0.55, f["sy"] + f["d"] * 0.2, z)
    return {"parent": "chest", "joints": ["upperarm." + s, "forearm." + s, "hand." + s, "finger." + s], "points": pts,
            "top": top, "radii": radii, "toes": toes, "segs": 12, "kind": "arm_leg", "pad": True,
            "girdle": (V(x * 0.8, sy + f["d"] * 0.4, z), (r * 0.4, r * 1.2, r * 0.9))}


def arm(f, sx, length, r, claws=3, spread=1.0):
    g, d = f["g"], f["d"]
    x = sx * g * 0.8
    sh = V(x, f["sy"] - d * 0.45, f["torso"] * 0.86)
    el = add(sh, V(sx * length * 0.08 * spread, -length * 0.4, -length * 0.12))
    wr = add(el, V(sx * length * 0.02, -length * 0.12, length * 0.32))
    kn = add(wr, V(0, -length * 0.06, length * 0.12))
    toes = [(kn, add(kn, V(sx * a * length * 0.04, -length * 0.07, length * 0.1)), r * 0.35) for a in
            ([-0.6, 0.6] if claws == 2 else [-0.8, 0.0, 0.8])[:claws]]
    s = "L" if sx > 0 else "R"
    return {"parent": "chest", "joints": ["upperarm." + s, "forearm." + s, "hand." + s, "finger." + s],
            "points": [sh, el, wr, kn], "top": V(x * 0.5, f["sy"] - d * 0.2, f["torso"] * 0.86),
            "radii": [(r, r, r), (r, r, r), (r * 0.75, r * 0.75, r * 0.75), (r * 0.55, r * 0.5, r * 0.5),
                      (r * 0.4, r * 0.35, r * 0.35)], "toes": toes, "segs": 10, "kind": "arm"}


# ---------------------------------------------------------------- ornaments

def _col(bone, c, shade=0.3):
    return bone if bone else solid(c, shade)


def horns(shapes, colour=(0.9, 0.84, 0.66)):
    """shapes: (base, tip, radius, bend or None) in head-frame terms via callables of the frame."""
    def f(mb, rig, desc, skeleton, bone):
        fr = desc["frame"]
        for shape in shapes:
            base, tip, r, bend = shape(fr)
            for sx in ((1, -1) if abs(base[0]) > 1e-9 else (1,)):
                b = V(base[0] * sx, base[1], base[2])
                t = V(tip[0] * sx, tip[1], tip[2])
                bb = None if bend is None else V(bend[0] * sx, bend[1], bend[2])
                cone(mb, b, t, r, [(rig.j("head"), 1.0)], _col(bone, colour, 0.4), segs=8, rings=3, bend=bb)
    return f


def frill(width, height, tilt, colour, spikes=0, spike_len=0.0, edge=None):
    """A fan behind the skull: `width`, `height` in skull lengths, tilted back by `tilt` degrees."""
    def f(mb, rig, desc, skeleton, bone):
        fr = desc["frame"]
        S = fr["S"]
        c0 = head_pt(fr, 0.1, 0.05)
        a = math.radians(tilt)
        up = V(0, math.cos(a), -math.sin(a))
        fwd = V(0, math.sin(a), math.cos(a))
        n = 13
        bottom, top = [], []
        for i in range(n):
            t = i / (n - 1)
            ang = math.pi * (-0.12 + 1.24 * t)
            dx = math.cos(ang)
            dy = math.sin(ang)
            cup = fwd if dy > 0 else V(0, 0, 1)
            outer = add(c0, add(add(V(dx * width * S, 0, 0), mul(up, max(dy, -0.2) * height * S)),
                                mul(cup, S * 0.4 * (1 - abs(dy)) ** 1.5)))
            inner = add(c0, add(V(dx * width * S * 0.35, 0, 0), mul(up, max(dy, -0.2) * height * S * 0.3)))
            bottom.append(inner)
            top.append(outer)
        col = bone if bone else _frill_col(colour, edge)
        # the frill's thickness runs along its normal (backwards and up)
        nrm = V(0, math.sin(a), math.cos(a))
        blade(mb, bottom, top, S * 0.05, lambda i: [(rig.j("head"), 1.0)], col, side=nrm)
        for i in range(spikes):
            t = (i + 0.5) / spikes
            ang = math.pi * (0.2 + 0.6 * t)
            base = add(c0, add(V(math.cos(ang) * width * S * 0.9, 0, 0), mul(up, math.sin(ang) * height * S * 0.9)))
            tip = add(base, add(V(math.cos(ang) * spike_len * S * 0.6, 0, 0),
                                mul(up, math.sin(ang) * spike_len * S)))
            cone(mb, base, tip, S * 0.05, [(rig.j("head"), 1.0)], _col(bone, (0.9, 0.84, 0.66), 0.4), segs=6, rings=2)
    return f


def _frill_col(colour, edge):
    def f(p, outward, i):
        k = 0.85 + 0.15 * outward[1]
        c = colour
        if edge and outward[1] > 0.5:
            c = edge
        return (c[0] * k, c[1] * k, c[2] * k, 1.0)
    return f


def back_row(kind, u0, u1, count, size, colour, alternate=False, lateral=0.0, lean=0.0, shape=None):
    """Plates, spikes or bumps along the back between axial parameters u0 and u1."""
    from geom import catmull_list

    def f(mb, rig, desc, skeleton, bone):
        st = desc["stations"]
        pts = [s["p"] for s in st]
        rr = [s["r"] for s in st]
        aw = desc["_axial_w"]
        for i in range(count):
            t = (i + 0.5) / count
            u = u0 + (u1 - u0) * t
            c = catmull_list(pts, u)
            w, ht, hb = catmull_list(rr, u)
            sz = size * (shape(t) if shape else 1.0)
            sides = (1, -1) if (lateral and not alternate) else ((1 if i % 2 == 0 else -1),) if alternate else (0,)
            for sx in sides:
                off = lateral * w * sx
                base = add(c, V(off, ht * (0.85 if not lateral else 0.7), 0))
                col = _col(bone, colour, 0.25)
                if kind == "plate":
                    n = 7
                    bot, top = [], []
                    for k in range(n):
                        a = k / (n - 1)
                        half = sz * 0.55
                        hgt = sz * math.sin(math.pi * a) ** 0.8
                        bz = (a - 0.5) * 2 * half
                        bot.append(add(base, V(0, -ht * 0.15, bz)))
                        top.append(add(base, V(sx * sz * 0.15 + 0.0, hgt, bz + hgt * lean)))
                    blade(mb, bot, top, sz * 0.07, lambda k, u=u: aw(u), col, side=(1, 0, 0))
                elif kind == "spike":
                    tip = add(base, V(sx * sz * 0.7 if lateral else 0, sz * (0.5 if lateral else 1.0), -sz * lean))
                    cone(mb, base, tip, sz * 0.18, aw(u), col, segs=6, rings=2)
                elif kind == "bump":
                    ellipsoid(mb, add(base, V(0, -sz * 0.2, 0)), (sz * 0.5, sz * 0.35, sz * 0.5), aw(u), col, segs=6, stacks=4)
    return f


def sail(u0, u1, height, colour):
    from geom import catmull_list

    def f(mb, rig, desc, skeleton, bone):
        st = desc["stations"]
        pts = [s["p"] for s in st]
        rr = [s["r"] for s in st]
        aw = desc["_axial_w"]
        n = 16
        bot, top, us = [], [], []
        for i in range(n):
            t = i / (n - 1)
            u = u0 + (u1 - u0) * t
            c = catmull_list(pts, u)
            ht = catmull_list(rr, u)[1]
            b = add(c, V(0, ht * 0.7, 0))
            hgt = height * (math.sin(math.pi * t) ** 0.7) * (0.7 + 0.3 * t)
            bot.append(b)
            top.append(add(b, V(0, hgt + 1e-4, 0)))
            us.append(u)
        blade(mb, bot, top, height * 0.04, lambda i: aw(us[i]), _col(bone, colour, 0.2) if bone is None else bone,
              side=(1, 0, 0))
    return f


def crest_tube(points_fn, radius, colour):
    """A crest grown from the skull along a curve (hadrosaur tube crests)."""
    def f(mb, rig, desc, skeleton, bone):
        fr = desc["frame"]
        pts = points_fn(fr)
        r = radius * fr["S"]
        radii = [(r * 0.8, r, r)] + [(r * 0.7, r * 0.9, r * 0.9)] * (len(pts) - 2) + [(r * 0.4, r * 0.5, r * 0.5)]
        tube(mb, pts, radii, lambda u: [(rig.j("head"), 1.0)], _col(bone, colour, 0.3), segs=10,
             rings=(len(pts) - 1) * 3 + 1, ref=(1, 0, 0))
    return f


def head_blade(points_fn, thickness, colour, double=False):
    """A thin crest on the skull (dilophosaur double crest, small hadrosaur crests)."""
    def f(mb, rig, desc, skeleton, bone):
        fr = desc["frame"]
        bot, top = points_fn(fr)
        for sx in ((1, -1) if double else (0,)):
            off = V(sx * fr["sw"] * 0.22, 0, 0)
            blade(mb, [add(p, off) for p in bot], [add(p, off) for p in top], thickness * fr["S"],
                  lambda i: [(rig.j("head"), 1.0)], _col(bone, colour, 0.2), side=(1, 0, 0))
    return f


def dome(colour, size=0.55):
    def f(mb, rig, desc, skeleton, bone):
        fr = desc["frame"]
        c = head_pt(fr, 0.18, 0.42)
        S = fr["S"]
        ellipsoid(mb, c, (fr["sw"] * size, fr["sh"] * 0.5, S * 0.32), [(rig.j("head"), 1.0)],
                  _col(bone, colour, 0.3), segs=14, stacks=8)
        for k in range(10):
            a = math.pi * 2 * k / 10
            base = add(c, V(math.cos(a) * fr["sw"] * size * 0.9, -fr["sh"] * 0.12, math.sin(a) * S * 0.3 - S * 0.02))
            cone(mb, base, add(base, V(math.cos(a) * S * 0.07, -S * 0.02, math.sin(a) * S * 0.07)), S * 0.03,
                 [(rig.j("head"), 1.0)], _col(bone, (0.85, 0.8, 0.65), 0.3), segs=5, rings=1)
    return f


def club(colour):
    def f(mb, rig, desc, skeleton, bone):
        st = desc["stations"]
        tip = st[1]["p"]
        L = desc["L"]
        ellipsoid(mb, add(tip, V(0, 0, -L * 0.01)), (L * 0.05, L * 0.028, L * 0.045),
                  [(rig.j(st[1]["joint"]), 1.0)], _col(bone, colour, 0.35), segs=12, stacks=7)
    return f


def feathers(colour, tip_colour, tail=True, arms=True, tail_from=0.55, arm_len=1.0):
    """Feather vanes on the forearms and along the end of the tail (small theropods, early birds)."""
    def f(mb, rig, desc, skeleton, bone):
        if skeleton:
            return
        from geom import catmull_list
        L = desc["L"]
        col = _feather_col(colour, tip_colour)
        if arms:
            for limb in desc["limbs"]:
                if limb["kind"] != "arm":
                    continue
                el, wr, kn = limb["points"][1], limb["points"][2], limb["points"][3]
                s = limb["joints"][0].split(".")[1]
                sx_ = 1 if s == "L" else -1
                ja, jb = rig.j("forearm." + s), rig.j("hand." + s)
                edge_a = [el, wr, kn]
                drop = L * 0.06 * arm_len
                edge_b = [add(p, V(sx_ * drop * 0.1, -drop * 0.25, -drop * (0.8 + 0.5 * k))) for k, p in enumerate(edge_a)]
                wj = [[(ja, 1.0)], [(ja, 0.5), (jb, 0.5)], [(jb, 1.0)]]
                membrane(mb, edge_a, edge_b, lambda i: wj[i], lambda i: wj[i], col, L * 0.002, steps=2)
        if tail:
            st = desc["stations"]
            pts = [s["p"] for s in st]
            root_i = next(i for i, s in enumerate(st) if s.get("joint") == "root")
            aw = desc["_axial_w"]
            n = 8
            for sx in (1, -1):
                ea, eb, us = [], [], []
                for k in range(n):
                    t = tail_from + (1 - tail_from) * k / (n - 1)
                    u = root_i * (1 - t)
                    c = catmull_list(pts, u)
                    wdt = L * 0.05 * (0.4 + 0.6 * t)
                    ea.append(c)
                    eb.append(add(c, V(sx * wdt, -wdt * 0.1, 0)))
                    us.append(u)
                membrane(mb, ea, eb, lambda i: aw(us[i]), lambda i: aw(us[i]), col, L * 0.002, steps=2)
    return f


def _feather_col(c, tip):
    def f(p, outward, t):
        k = 0.8 + 0.2 * abs(outward[1])
        m = [c[i] + (tip[i] - c[i]) * t for i in range(3)]
        return (m[0] * k, m[1] * k, m[2] * k, 1.0)
    return f


def wings(span, colour, finger_len=0.62):
    """Pterosaur wings: arm and long fourth finger with a membrane to the flank and the knee."""
    def f(mb, rig, desc, skeleton, bone):
        fr = desc["frame"]
        L = desc["L"]
        col = _feather_col(colour, tuple(min(1.0, c * 1.25) for c in colour)) if not skeleton else bone
        for sx in (1, -1):
            s = "L" if sx > 0 else "R"
            jn = ["wing1." + s, "wing2." + s, "wing3." + s, "wing4." + s]
            pts = [rig.pos[rig.j(j)] for j in jn] + [desc["wingtip"][s]]
            if skeleton:
                for k in range(4):
                    a, b = pts[k], pts[k + 1]
                    r = L * 0.012 * (1.0 if k < 2 else 0.6)
                    tube(mb, [a, lerp3(a, b, 0.5), b], [(r * 1.4,) * 3, (r,) * 3, (r * 1.2,) * 3],
                         lambda u, k=k: [(rig.j(jn[k]), 1.0)], bone, segs=6, rings=5)
                continue
            # leading edge: shoulder -> elbow -> wrist -> finger -> tip
            lead = []
            lw = []
            for k in range(4):
                for q in range(3 if k >= 2 else 2):
                    t = q / (3 if k >= 2 else 2)
                    lead.append(lerp3(pts[k], pts[k + 1], t))
                    lw.append([(rig.j(jn[k]), 1.0)])
            lead.append(pts[4])
            lw.append([(rig.j(jn[3]), 1.0)])
            # trailing edge: from the flank at the hips out to the tip
            hip = V(sx * fr["g"] * 0.8, fr["hy"], 0.0)
            knee = rig.pos[rig.j("shin." + s)]
            n = len(lead)
            trail = []
            tw = []
            for i in range(n):
                t = i / (n - 1)
                if t < 0.25:
                    p = lerp3(knee, hip, t / 0.25)
                    w = [(rig.j("thigh." + s), 1.0 - t / 0.25), (rig.j("root"), t / 0.25)]
                else:
                    tt = (t - 0.25) / 0.75
                    mid = lerp3(hip, pts[4], tt)
                    p = add(mid, V(0, 0, -L * 0.12 * math.sin(math.pi * tt) * 0.6))
                    k = min(3, int(tt * 4))
                    w = [(rig.j("root"), max(0.0, 1 - tt * 3))] + [(rig.j(jn[k]), min(1.0, tt * 3))]
                trail.append(p)
                tw.append(w)
            membrane(mb, lead, trail, lambda i: lw[i], lambda i: tw[i], col, L * 0.004, steps=4)
            # arm and finger bones as slim tubes over the membrane's edge
            for k in range(4):
                a, b = pts[k], pts[k + 1]
                r = L * 0.014 * (1.0 if k < 2 else 0.55)
                tube(mb, [a, lerp3(a, b, 0.5), b], [(r,) * 3, (r * 0.8,) * 3, (r * 0.6,) * 3],
                     lambda u, k=k: [(rig.j(jn[k]), 1.0)], lambda p, o, u: desc["palette"].skin(p, o), segs=6, rings=5)
    return f


# ---------------------------------------------------------------- groups

THEROPOD = dict(tail=0.48, torso=0.22, neck=0.1, neck_ang=38, skull=0.12, skull_h=0.42, skull_w=0.36, girth=0.055,
                depth=0.07, n_tail=7, n_neck=2, droop=0.22, head_pitch=-6)


def biped(L, H, p, arm_len=0.08, arm_r=0.012, leg_r=0.1, claws=3, orn=(), palette=None, extra=None):
    st, jaw, eye, fr = axial(L, H, p)
    limbs = [hind_leg(fr, 1, "digit", leg_r * H), hind_leg(fr, -1, "digit", leg_r * H),
             arm(fr, 1, arm_len * L, arm_r * L, claws), arm(fr, -1, arm_len * L, arm_r * L, claws)]
    d = {"L": L, "H": H, "stations": st, "jaw": jaw, "eye": eye, "frame": fr, "limbs": limbs,
         "ornaments": list(orn), "palette": palette, "ribs": (p["n_tail"] + 0.3, p["n_tail"] + 2.0),
         "plan": "biped"}
    if extra:
        d.update(extra)
    return d


def quadruped(L, H, Hs, p, leg_r=0.16, arm_r=0.14, hind="pillar", front="pillar", orn=(), palette=None, extra=None):
    g, dd = p["girth"] * L, p["depth"] * L
    st, jaw, eye, fr = axial(L, H, p, hips_y=H + dd * 0.2, shoulder_y=Hs + dd * 0.25)
    limbs = [hind_leg(fr, 1, hind, leg_r * H), hind_leg(fr, -1, hind, leg_r * H),
             front_leg(fr, 1, Hs, arm_r * Hs, front), front_leg(fr, -1, Hs, arm_r * Hs, front)]
    d = {"L": L, "H": H, "stations": st, "jaw": jaw, "eye": eye, "frame": fr, "limbs": limbs,
         "ornaments": list(orn), "palette": palette, "ribs": (p["n_tail"] + 0.3, p["n_tail"] + 2.0),
         "plan": "quadruped"}
    if extra:
        d.update(extra)
    return d


def pterosaur(L, H, span, p, colour, orn=(), palette=None):
    st, jaw, eye, fr = axial(L, H, p)
    limbs = [hind_leg(fr, 1, "digit", 0.12 * H), hind_leg(fr, -1, "digit", 0.12 * H)]
    # wing chain: shoulder, elbow, wrist, finger knuckle; spread about three quarters of the span
    half = span * 0.5 * 0.82
    for sx in (1, -1):
        s = "L" if sx > 0 else "R"
        sh = V(sx * fr["g"] * 0.8, fr["sy"] + fr["d"] * 0.2, fr["torso"] * 0.85)
        el = add(sh, V(sx * half * 0.16, half * 0.05, -half * 0.02))
        wr = add(el, V(sx * half * 0.2, half * 0.02, half * 0.04))
        kn = add(wr, V(sx * half * 0.1, half * 0.01, -half * 0.01))
        tip = add(kn, V(sx * (half - abs(kn[0])), -half * 0.12, -half * 0.12))
        limbs.append({"parent": "chest", "joints": ["wing1." + s, "wing2." + s, "wing3." + s, "wing4." + s],
                      "points": [sh, el, wr, kn], "top": V(sx * fr["g"] * 0.3, fr["sy"], fr["torso"] * 0.85),
                      "radii": [(L * 0.025,) * 3, (L * 0.022,) * 3, (L * 0.016,) * 3, (L * 0.012,) * 3, (L * 0.01,) * 3],
                      "toes": [(kn, add(kn, V(0, -L * 0.04, L * 0.03)), L * 0.006)], "segs": 8, "kind": "wing",
                      "tip": tip})
    d = {"L": L, "H": H, "stations": st, "jaw": jaw, "eye": eye, "frame": fr, "limbs": limbs,
         "ornaments": list(orn) + [wings(span, colour)], "palette": palette,
         "ribs": (p["n_tail"] + 0.3, p["n_tail"] + 2.0), "plan": "pterosaur", "span_m": span,
         "wingtip": {("L" if l["joints"][0].endswith("L") else "R"): l["tip"] for l in limbs if l["kind"] == "wing"}}
    return d


def P(base, **kw):
    d = dict(base)
    d.update(kw)
    return d


def pal(base, belly, mark, pattern, seed, L, eye=(0.85, 0.6, 0.1)):
    lift = lambda c, k: tuple(min(1.0, x * k) for x in c)
    return Palette(lift(base, 1.3), lift(belly, 1.1), lift(mark, 1.15), pattern, seed, L / 10.0, eye=eye)


# ---------------------------------------------------------------- species

def tyrannosaurus(L, H):
    p = P(THEROPOD, skull=0.135, skull_h=0.52, skull_w=0.48, girth=0.064, depth=0.088, neck=0.075, neck_ang=28,
          tail=0.45, neck_base=1.0, neck_end=0.035, eye_side=0.45, tail_r=1.2,
          skull_profile=[(0.0, 0.5, 0.45, 0.38), (0.3, 0.52, 0.52, 0.36), (0.68, 0.38, 0.42, 0.28),
                         (0.97, 0.24, 0.28, 0.18)])
    return biped(L, H, p, arm_len=0.07, arm_r=0.009, leg_r=0.105, claws=2,
                 palette=pal((0.42, 0.36, 0.25), (0.78, 0.72, 0.58), (0.25, 0.2, 0.14), ("stripes", 0.9, 0.6), 1, L),
                 orn=[horns([lambda f: (head_pt(f, 0.22, 0.42, 0.3), head_pt(f, 0.2, 0.6, 0.34), f["S"] * 0.045, None)])])


def giganotosaurus(L, H):
    p = P(THEROPOD, skull=0.13, skull_h=0.4, skull_w=0.3, girth=0.052, depth=0.072, neck=0.095, tail=0.5,
          skull_profile=[(0.0, 0.5, 0.45, 0.35), (0.3, 0.48, 0.5, 0.32), (0.7, 0.32, 0.4, 0.25), (0.98, 0.18, 0.24, 0.16)])
    ridge = head_blade(lambda f: ([head_pt(f, a, 0.35) for a in (0.3, 0.5, 0.7, 0.88)],
                                  [head_pt(f, a, 0.35 + h) for a, h in ((0.3, 0.05), (0.5, 0.16), (0.7, 0.14), (0.88, 0.05))]),
                       0.03, (0.55, 0.28, 0.18))
    return biped(L, H, p, arm_len=0.1, arm_r=0.011, leg_r=0.095, claws=3,
                 palette=pal((0.5, 0.42, 0.34), (0.82, 0.76, 0.66), (0.35, 0.22, 0.15), ("saddle", 0.7, 0.7), 2, L),
                 orn=[ridge])


def allosaurus(L, H):
    p = P(THEROPOD, skull=0.115, skull_h=0.4, skull_w=0.3, girth=0.05, depth=0.068, neck=0.11, neck_ang=42)
    brow = horns([lambda f: (head_pt(f, 0.26, 0.4, 0.3), head_pt(f, 0.28, 0.75, 0.28), f["S"] * 0.07, None)],
                 colour=(0.7, 0.3, 0.2))
    return biped(L, H, p, arm_len=0.13, arm_r=0.012, leg_r=0.09, claws=3,
                 palette=pal((0.55, 0.5, 0.38), (0.85, 0.8, 0.68), (0.3, 0.26, 0.2), ("stripes", 1.4, 0.7), 3, L),
                 orn=[brow, back_row("bump", 6.5, 9.5, 8, L * 0.012, (0.4, 0.35, 0.28))])


def carnotaurus(L, H):
    p = P(THEROPOD, skull=0.085, skull_h=0.62, skull_w=0.48, girth=0.05, depth=0.068, neck=0.11, neck_ang=34,
          tail=0.5, skull_profile=[(0.0, 0.5, 0.45, 0.4), (0.3, 0.5, 0.5, 0.36), (0.62, 0.36, 0.4, 0.3),
                                   (0.95, 0.22, 0.28, 0.18)])
    bulls = horns([lambda f: (head_pt(f, 0.22, 0.5, 0.32), head_pt(f, 0.12, 0.7, 0.9), f["S"] * 0.09,
                              head_pt(f, 0.18, 0.8, 0.55))], colour=(0.3, 0.22, 0.18))
    return biped(L, H, p, arm_len=0.04, arm_r=0.008, leg_r=0.085, claws=3,
                 palette=pal((0.66, 0.36, 0.26), (0.88, 0.74, 0.6), (0.35, 0.16, 0.12), ("spots", 12.0, 0.8), 4, L),
                 orn=[bulls, back_row("bump", 4.0, 9.8, 14, L * 0.01, (0.45, 0.22, 0.16), lateral=0.55)])


def dilophosaurus(L, H):
    p = P(THEROPOD, skull=0.09, skull_h=0.36, skull_w=0.3, girth=0.042, depth=0.058, neck=0.13, neck_ang=42)
    crests = head_blade(lambda f: ([head_pt(f, a, 0.4) for a in (0.12, 0.35, 0.6, 0.85)],
                                   [head_pt(f, a, 0.4 + h) for a, h in ((0.12, 0.5), (0.35, 0.95), (0.6, 0.8), (0.85, 0.2))]),
                        0.025, (0.85, 0.3, 0.12), double=True)
    return biped(L, H, p, arm_len=0.14, arm_r=0.01, leg_r=0.085, claws=3,
                 palette=pal((0.55, 0.58, 0.3), (0.86, 0.84, 0.62), (0.25, 0.3, 0.12), ("stripes", 1.8, 0.7), 5, L),
                 orn=[crests])


def spinosaurus(L, H):
    p = P(THEROPOD, skull=0.12, skull_h=0.26, skull_w=0.22, girth=0.045, depth=0.06, neck=0.12, neck_ang=30,
          tail=0.45, tail_r=1.0, head_pitch=-10, eye_at=0.22, eye_r=0.12,
          skull_profile=[(0.0, 0.5, 0.5, 0.4), (0.25, 0.45, 0.5, 0.35), (0.6, 0.26, 0.3, 0.25), (0.98, 0.22, 0.25, 0.2)])
    d = biped(L, H, p, arm_len=0.13, arm_r=0.013, leg_r=0.075, claws=3,
              palette=pal((0.5, 0.45, 0.4), (0.85, 0.8, 0.7), (0.3, 0.25, 0.22), ("blotch", 3.0, 0.6), 6, L))
    d["ornaments"].append(sail(6.2, 10.2, L * 0.13, (0.75, 0.35, 0.2)))
    d["ornaments"].append(back_row("plate", 2.5, 6.2, 6, L * 0.035, (0.6, 0.3, 0.2)))
    d["neural"] = lambda u: L * 0.1
    return d


def baryonyx(L, H):
    p = P(THEROPOD, skull=0.11, skull_h=0.28, skull_w=0.22, girth=0.048, depth=0.065, neck=0.13, neck_ang=34,
          head_pitch=-10, skull_profile=[(0.0, 0.5, 0.5, 0.4), (0.3, 0.42, 0.45, 0.3), (0.7, 0.26, 0.28, 0.22),
                                         (0.98, 0.26, 0.28, 0.2)])
    ridge = head_blade(lambda f: ([head_pt(f, a, 0.35) for a in (0.2, 0.4, 0.6)],
                                  [head_pt(f, a, 0.35 + h) for a, h in ((0.2, 0.08), (0.4, 0.2), (0.6, 0.05))]),
                       0.04, (0.6, 0.4, 0.25))
    d = biped(L, H, p, arm_len=0.16, arm_r=0.015, leg_r=0.085, claws=3,
              palette=pal((0.38, 0.45, 0.38), (0.8, 0.82, 0.7), (0.2, 0.26, 0.2), ("stripes", 1.2, 0.5), 7, L),
              orn=[ridge])
    return d


def velociraptor(L, H):
    p = P(THEROPOD, skull=0.11, skull_h=0.3, skull_w=0.3, girth=0.05, depth=0.065, neck=0.12, neck_ang=50, tail=0.5,
          droop=0.05, n_tail=6, skull_profile=[(0.0, 0.5, 0.45, 0.35), (0.3, 0.48, 0.46, 0.3), (0.7, 0.3, 0.3, 0.2),
                                                 (0.98, 0.14, 0.15, 0.1)])
    return biped(L, H, p, arm_len=0.2, arm_r=0.014, leg_r=0.09, claws=3,
                 palette=pal((0.6, 0.45, 0.3), (0.88, 0.8, 0.66), (0.3, 0.2, 0.14), ("stripes", 3.0, 0.8), 8, L),
                 orn=[feathers((0.5, 0.36, 0.25), (0.22, 0.16, 0.12), tail_from=0.35)])


def fukuiraptor(L, H):
    p = P(THEROPOD, skull=0.1, skull_h=0.38, skull_w=0.28, girth=0.045, depth=0.06, neck=0.12, neck_ang=40, tail=0.5)
    return biped(L, H, p, arm_len=0.19, arm_r=0.014, leg_r=0.085, claws=3,
                 palette=pal((0.45, 0.5, 0.55), (0.85, 0.86, 0.84), (0.2, 0.24, 0.3), ("stripes", 2.0, 0.7), 9, L))


def coelophysis(L, H):
    p = P(THEROPOD, skull=0.08, skull_h=0.3, skull_w=0.28, girth=0.035, depth=0.045, neck=0.16, neck_ang=45,
          tail=0.52, neck_curve=0.08, skull_profile=[(0.0, 0.5, 0.45, 0.35), (0.3, 0.42, 0.45, 0.3),
                                                      (0.7, 0.26, 0.28, 0.2), (0.98, 0.12, 0.13, 0.1)])
    return biped(L, H, p, arm_len=0.13, arm_r=0.01, leg_r=0.07, claws=3,
                 palette=pal((0.72, 0.6, 0.36), (0.92, 0.86, 0.7), (0.45, 0.3, 0.15), ("stripes", 2.5, 0.6), 10, L))


def archaeopteryx(L, H):
    # a feathered theropod with wings half open: the pterosaur wing chain, feathered
    p = P(THEROPOD, skull=0.12, skull_h=0.45, skull_w=0.45, girth=0.07, depth=0.08, neck=0.12, neck_ang=55,
          tail=0.5, droop=-0.05, n_tail=6, skull_profile=[(0.0, 0.5, 0.5, 0.4), (0.3, 0.45, 0.5, 0.35),
                                                           (0.7, 0.25, 0.25, 0.18), (0.98, 0.1, 0.1, 0.08)])
    return pterosaur(L, H, 0.7, p, (0.32, 0.24, 0.18),
                     palette=pal((0.42, 0.32, 0.24), (0.8, 0.74, 0.64), (0.18, 0.14, 0.12), ("back", 1.0, 0.6), 11, L,
                                 eye=(0.1, 0.1, 0.1)),
                     orn=[feathers((0.3, 0.22, 0.16), (0.12, 0.1, 0.09), arms=False, tail_from=0.05)])


def pachycephalosaurus(L, H):
    p = P(THEROPOD, skull=0.1, skull_h=0.55, skull_w=0.45, girth=0.07, depth=0.085, neck=0.08, neck_ang=30,
          tail=0.45, torso=0.25, head_pitch=-20, skull_profile=[(0.0, 0.5, 0.45, 0.35), (0.3, 0.45, 0.45, 0.32),
                                                                 (0.65, 0.28, 0.3, 0.25), (0.92, 0.14, 0.14, 0.1)])
    return biped(L, H, p, arm_len=0.09, arm_r=0.012, leg_r=0.1, claws=3,
                 palette=pal((0.5, 0.55, 0.35), (0.85, 0.84, 0.66), (0.3, 0.36, 0.2), ("spots", 10.0, 0.6), 12, L),
                 orn=[dome((0.75, 0.65, 0.5), size=0.75)])


QUAD = dict(tail=0.4, torso=0.3, neck=0.1, neck_ang=10, skull=0.1, skull_h=0.5, skull_w=0.5, girth=0.09, depth=0.1,
            n_tail=6, n_neck=2, droop=0.3, head_pitch=-15)


def triceratops(L, H):
    p = P(QUAD, skull=0.24, skull_h=0.38, skull_w=0.32, tail=0.25, torso=0.36, neck=0.04, neck_ang=-10,
          girth=0.1, depth=0.11, head_pitch=-18, eye_at=0.42, eye_side=0.5,
          skull_profile=[(0.0, 0.5, 0.45, 0.45), (0.35, 0.5, 0.5, 0.42), (0.7, 0.32, 0.42, 0.3), (1.0, 0.12, 0.24, 0.1)])
    h = horns([lambda f: (head_pt(f, 0.32, 0.45, 0.3), head_pt(f, 1.05, 1.0, 0.34), f["S"] * 0.065,
                          head_pt(f, 0.62, 0.95, 0.34)),
               lambda f: (head_pt(f, 0.88, 0.35, 0.0), head_pt(f, 0.98, 0.75, 0.0), f["S"] * 0.05, None)])
    return quadruped(L, H, H * 0.64, p, leg_r=0.18, arm_r=0.17, hind="pillar", front="bent",
                     palette=pal((0.45, 0.48, 0.4), (0.78, 0.76, 0.66), (0.3, 0.3, 0.26), ("blotch", 2.0, 0.5), 13, L),
                     orn=[h, frill(0.62, 0.95, 38, (0.72, 0.4, 0.25), edge=(0.5, 0.25, 0.15))])


def styracosaurus(L, H):
    p = P(QUAD, skull=0.25, skull_h=0.4, skull_w=0.3, tail=0.3, torso=0.34, neck=0.04, neck_ang=-10, head_pitch=-18,
          eye_at=0.42, skull_profile=[(0.0, 0.5, 0.45, 0.45), (0.35, 0.5, 0.5, 0.42), (0.7, 0.32, 0.42, 0.3),
                                      (1.0, 0.12, 0.24, 0.1)])
    h = horns([lambda f: (head_pt(f, 0.78, 0.4, 0.0), head_pt(f, 0.85, 1.5, 0.0), f["S"] * 0.08, head_pt(f, 0.86, 1.0, 0.0))])
    return quadruped(L, H, H * 0.8, p, leg_r=0.16, arm_r=0.15, front="bent",
                     palette=pal((0.6, 0.46, 0.3), (0.85, 0.78, 0.62), (0.35, 0.25, 0.15), ("stripes", 1.3, 0.6), 14, L),
                     orn=[h, frill(0.5, 0.55, 40, (0.62, 0.4, 0.28), spikes=6, spike_len=0.6)])


def protoceratops(L, H):
    p = P(QUAD, skull=0.26, skull_h=0.45, skull_w=0.32, tail=0.35, torso=0.32, neck=0.04, neck_ang=-5, head_pitch=-10,
          eye_at=0.45, tail_lift=0.03, skull_profile=[(0.0, 0.5, 0.45, 0.45), (0.35, 0.5, 0.5, 0.42),
                                                      (0.72, 0.3, 0.42, 0.3), (0.98, 0.1, 0.28, 0.12)])
    return quadruped(L, H, H * 0.82, p, leg_r=0.14, arm_r=0.14, hind="digit", front="bent",
                     palette=pal((0.75, 0.62, 0.42), (0.92, 0.86, 0.72), (0.5, 0.38, 0.25), ("spots", 8.0, 0.5), 15, L),
                     orn=[frill(0.45, 0.6, 42, (0.78, 0.58, 0.4), edge=(0.6, 0.4, 0.28))])


def stegosaurus(L, H):
    p = P(QUAD, skull=0.06, skull_h=0.45, skull_w=0.4, tail=0.42, torso=0.32, neck=0.12, neck_ang=-18, head_pitch=-20,
          girth=0.07, depth=0.1, hump=0.04, droop=0.4, neck_base=0.55)
    d = quadruped(L, H, H * 0.55, p, leg_r=0.14, arm_r=0.16, hind="pillar", front="pillar",
                  palette=pal((0.5, 0.52, 0.35), (0.82, 0.8, 0.62), (0.3, 0.34, 0.2), ("blotch", 2.2, 0.5), 16, L))
    n_tail = p["n_tail"]
    shape = lambda t: 0.45 + 0.75 * math.sin(math.pi * min(1.0, t * 1.1)) ** 1.2
    d["ornaments"] += [back_row("plate", 1.8, n_tail + 2.6, 15, L * 0.095, (0.72, 0.38, 0.22), alternate=True,
                                lateral=0.12, shape=shape),
                       tail_spikes(L)]
    return d


def tail_spikes(L):
    def f(mb, rig, desc, skeleton, bone):
        from geom import catmull_list
        st = desc["stations"]
        pts = [s["p"] for s in st]
        aw = desc["_axial_w"]
        for u in (0.55, 0.95):
            c = catmull_list(pts, u)
            for sx in (1, -1):
                tip = add(c, V(sx * L * 0.07, L * 0.05, -L * 0.03))
                cone(mb, c, tip, L * 0.01, aw(u), _col(bone, (0.9, 0.85, 0.7), 0.4), segs=6, rings=2)
    return f


def ankylosaurus(L, H):
    p = P(QUAD, skull=0.08, skull_h=0.55, skull_w=0.95, tail=0.42, torso=0.36, neck=0.05, neck_ang=-5, head_pitch=-12,
          girth=0.16, depth=0.085, droop=0.15, n_tail=6, tail_taper=0.8, eye_side=0.48, belly=0.9,
          skull_profile=[(0.0, 0.5, 0.45, 0.4), (0.35, 0.5, 0.48, 0.38), (0.7, 0.42, 0.4, 0.3), (0.98, 0.3, 0.25, 0.2)])
    d = quadruped(L, H, H * 0.9, p, leg_r=0.2, arm_r=0.2, hind="pillar", front="bent",
                  palette=pal((0.5, 0.42, 0.3), (0.75, 0.68, 0.55), (0.32, 0.26, 0.18), ("back", 1.0, 0.5), 17, L),
                  extra={"exponent": 2.6})
    n = p["n_tail"]
    d["ornaments"] += [back_row("bump", n + 0.2, n + 2.4, 7, L * 0.04, (0.6, 0.52, 0.4), lateral=0.45),
                       back_row("bump", n + 0.2, n + 2.4, 6, L * 0.035, (0.6, 0.52, 0.4)),
                       back_row("spike", n - 0.2, n + 2.3, 6, L * 0.04, (0.85, 0.8, 0.65), lateral=0.95),
                       back_row("spike", 1.0, n - 0.5, 5, L * 0.025, (0.85, 0.8, 0.65), lateral=0.9),
                       club((0.55, 0.45, 0.32)),
                       horns([lambda f: (head_pt(f, 0.15, 0.2, 0.48), head_pt(f, 0.0, 0.15, 0.75), f["S"] * 0.09, None)])]
    return d


def hadrosaur(L, H, p, pl, orn):
    p = P(QUAD, **p)
    return quadruped(L, H, H * 0.56, p, leg_r=0.14, arm_r=0.1, hind="digit", front="bent", palette=pl, orn=orn)


HADRO = dict(skull=0.1, skull_h=0.4, skull_w=0.34, tail=0.43, torso=0.33, neck=0.11, neck_ang=25, head_pitch=-25,
             girth=0.06, depth=0.09, droop=0.25, tail_r=0.75, belly=1.35, neck_curve=0.12, eye_at=0.25,
             skull_profile=[(0.0, 0.5, 0.42, 0.38), (0.3, 0.46, 0.45, 0.3), (0.7, 0.32, 0.3, 0.18), (1.0, 0.34, 0.16, 0.1)])


def parasaurolophus(L, H):
    crest = crest_tube(lambda f: [head_pt(f, 0.3, 0.4), head_pt(f, 0.05, 1.0), head_pt(f, -0.6, 1.5),
                                  head_pt(f, -1.1, 1.75)], 0.07, (0.78, 0.42, 0.2))
    return hadrosaur(L, H, HADRO, pal((0.42, 0.52, 0.42), (0.84, 0.82, 0.66), (0.24, 0.32, 0.24), ("stripes", 1.4, 0.5),
                                      18, L), [crest])


def kamuysaurus(L, H):
    crest = head_blade(lambda f: ([head_pt(f, a, 0.38) for a in (0.02, 0.15, 0.3)],
                                  [head_pt(f, a, 0.38 + h) for a, h in ((0.02, 0.2), (0.15, 0.38), (0.3, 0.12))]),
                       0.08, (0.55, 0.35, 0.25))
    return hadrosaur(L, H, HADRO, pal((0.55, 0.5, 0.42), (0.85, 0.82, 0.72), (0.3, 0.28, 0.22), ("spots", 6.0, 0.5), 19, L),
                     [crest])


def iguanodon(L, H):
    p = dict(HADRO, skull=0.1, skull_h=0.45, skull_w=0.32, neck_curve=0.06, neck_ang=20,
             skull_profile=[(0.0, 0.5, 0.45, 0.38), (0.3, 0.46, 0.45, 0.3), (0.7, 0.3, 0.35, 0.2), (0.98, 0.2, 0.22, 0.14)])
    d = hadrosaur(L, H, p, pal((0.36, 0.45, 0.3), (0.78, 0.78, 0.6), (0.22, 0.28, 0.16), ("back", 1.0, 0.6), 20, L), [])
    d["ornaments"].append(thumbs(L))
    return d


def thumbs(L):
    def f(mb, rig, desc, skeleton, bone):
        for s in ("L", "R"):
            sx = 1 if s == "L" else -1
            wr = rig.pos[rig.j("hand." + s)]
            base = add(wr, V(-sx * L * 0.01, -L * 0.01, L * 0.01))
            cone(mb, base, add(base, V(-sx * L * 0.01, L * 0.035, L * 0.025)), L * 0.008, [(rig.j("hand." + s), 1.0)],
                 _col(bone, (0.85, 0.8, 0.66), 0.3), segs=6, rings=2)
    return f


SAURO = dict(tail=0.45, torso=0.22, neck=0.33, neck_ang=25, skull=0.035, skull_h=0.55, skull_w=0.5, girth=0.055,
             depth=0.065, n_tail=8, n_neck=5, droop=0.55, head_pitch=-25, neck_base=0.75, tail_taper=1.3, eye_at=0.35)


def brachiosaurus(L, H):
    p = P(SAURO, neck=0.37, neck_ang=58, tail=0.33, torso=0.2, droop=0.45, n_tail=7, head_pitch=-8, chest_rise=0.02,
          skull=0.045, skull_h=0.5, skull_w=0.42, girth=0.07, depth=0.08, neck_base=0.9, neck_end=0.013, neck_curve=0.05)
    arch = head_blade(lambda f: ([head_pt(f, a, 0.35) for a in (0.1, 0.3, 0.5)],
                                 [head_pt(f, a, 0.35 + h) for a, h in ((0.1, 0.25), (0.3, 0.5), (0.5, 0.15))]),
                      0.35, (0.45, 0.5, 0.5))
    return quadruped(L, H, H * 1.35, p, leg_r=0.13, arm_r=0.12,
                     palette=pal((0.45, 0.5, 0.52), (0.78, 0.78, 0.74), (0.3, 0.34, 0.38), ("blotch", 2.0, 0.5), 21, L),
                     orn=[arch], extra={"vertebrae": 52})


def diplodocus(L, H):
    p = P(SAURO, neck=0.28, neck_ang=12, tail=0.52, torso=0.17, droop=0.6, n_tail=9, neck_curve=0.06, head_pitch=-20,
          tail_taper=1.5)
    return quadruped(L, H, H * 0.85, p, leg_r=0.12, arm_r=0.11,
                     palette=pal((0.55, 0.5, 0.4), (0.84, 0.8, 0.68), (0.32, 0.28, 0.2), ("stripes", 1.2, 0.5), 22, L),
                     orn=[back_row("spike", 1.0, 12.5, 24, L * 0.012, (0.4, 0.35, 0.28))], extra={"vertebrae": 56})


def apatosaurus(L, H):
    p = P(SAURO, neck=0.27, neck_ang=20, tail=0.48, torso=0.19, girth=0.065, depth=0.075, droop=0.6, n_tail=8,
          neck_base=0.95, neck_end=0.01, tail_taper=1.4)
    return quadruped(L, H, H * 0.9, p, leg_r=0.15, arm_r=0.14,
                     palette=pal((0.48, 0.45, 0.42), (0.78, 0.76, 0.7), (0.3, 0.28, 0.26), ("saddle", 0.6, 0.5), 23, L),
                     extra={"vertebrae": 54})


PTERO = dict(tail=0.08, torso=0.14, neck=0.14, neck_ang=55, skull=0.3, skull_h=0.16, skull_w=0.14, girth=0.035,
             depth=0.045, n_tail=3, n_neck=2, droop=0.1, head_pitch=-5, tail_taper=1.0, eye_at=0.15, eye_r=0.12,
             skull_profile=[(0.0, 0.5, 0.5, 0.4), (0.2, 0.45, 0.5, 0.35), (0.6, 0.25, 0.25, 0.18), (1.0, 0.05, 0.05, 0.04)])


def pteranodon(L, H, span):
    crest = head_blade(lambda f: ([head_pt(f, a, 0.3) for a in (0.25, 0.05, -0.2)],
                                  [head_pt(f, a - 0.55 * t, 0.3 + 0.9 * t) for a, t in ((0.25, 0.05), (0.05, 0.7), (-0.2, 1.0))]),
                       0.03, (0.85, 0.35, 0.15))
    return pterosaur(L, H, span, PTERO, (0.55, 0.42, 0.32),
                     palette=pal((0.72, 0.7, 0.66), (0.92, 0.9, 0.86), (0.3, 0.3, 0.32), ("back", 1.0, 0.6), 24, L),
                     orn=[crest])


def dimorphodon(L, H, span):
    p = P(PTERO, tail=0.45, n_tail=6, skull=0.22, skull_h=0.5, skull_w=0.3, neck=0.12, neck_ang=45, droop=0.2,
          skull_profile=[(0.0, 0.5, 0.45, 0.4), (0.3, 0.48, 0.5, 0.35), (0.7, 0.3, 0.35, 0.22), (1.0, 0.06, 0.1, 0.06)])
    vane = tail_vane()
    return pterosaur(L, H, span, p, (0.3, 0.28, 0.3),
                     palette=pal((0.32, 0.3, 0.32), (0.8, 0.78, 0.72), (0.85, 0.6, 0.2), ("stripes", 4.0, 0.5), 25, L,
                                 eye=(0.9, 0.7, 0.1)), orn=[vane])


def tail_vane():
    def f(mb, rig, desc, skeleton, bone):
        st = desc["stations"]
        tip, prev = st[0]["p"], st[1]["p"]
        L = desc["L"]
        bot = [lerp3(prev, tip, t) for t in (0.0, 0.4, 0.8, 1.0)]
        top = [add(p, V(0, L * h, 0)) for p, h in zip(bot, (0.005, 0.05, 0.04, 0.005))]
        blade(mb, bot, top, L * 0.004, lambda i: [(rig.j(st[1]["joint"]), 1.0)],
              _col(bone, (0.9, 0.55, 0.15), 0.2), side=(1, 0, 0))
    return f


def human():
    """The size-comparison figure: 1.75 m, standing, arms at its sides."""
    return None


SPECIES = {
    "tyrannosaurus": (tyrannosaurus, 3.3), "triceratops": (triceratops, 2.3), "brachiosaurus": (brachiosaurus, 4.2),
    "giganotosaurus": (giganotosaurus, 3.2), "dimorphodon": (dimorphodon, 0.25), "stegosaurus": (stegosaurus, 2.4),
    "velociraptor": (velociraptor, 0.48), "spinosaurus": (spinosaurus, 2.6), "ankylosaurus": (ankylosaurus, 1.4),
    "parasaurolophus": (parasaurolophus, 2.4), "diplodocus": (diplodocus, 3.7), "allosaurus": (allosaurus, 2.4),
    "pachycephalosaurus": (pachycephalosaurus, 1.4), "iguanodon": (iguanodon, 2.5), "carnotaurus": (carnotaurus, 2.2),
    "dilophosaurus": (dilophosaurus, 1.7), "pteranodon": (pteranodon, 0.55), "baryonyx": (baryonyx, 2.3),
    "styracosaurus": (styracosaurus, 1.7), "apatosaurus": (apatosaurus, 3.6), "archaeopteryx": (archaeopteryx, 0.2),
    "protoceratops": (protoceratops, 0.6), "coelophysis": (coelophysis, 0.7), "kamuysaurus": (kamuysaurus, 2.1),
    "fukuiraptor": (fukuiraptor, 1.3),
}


def describe(dino):
    fn, hip = SPECIES[dino["id"]]
    L = float(dino["length_m"])
    H = float(dino.get("hip_height_m", hip))
    if "wingspan_m" in dino:
        return fn(L, H, float(dino["wingspan_m"]))
    return fn(L, H)
