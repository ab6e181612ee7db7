"""The clips of every model: idle, roar, action, walk, a1, a2, sampled as joint rotations (and a
root translation where the body moves). Rotations are relative to the rest pose, whose joints all
have the identity rotation, so an angle about X is a pitch (positive turns a forward-pointing bone
down), about Y a yaw and about Z a roll."""
import math

from geom import clamp, quat_axis, quat_mul, smoothstep

FPS = 15


def env(t, t_in, t_hold, t_out):
    """0 -> 1 over [0, t_in], 1 until t_hold, back to 0 at t_out (smooth)."""
    if t < t_in:
        return smoothstep(0, t_in, t)
    if t < t_hold:
        return 1.0
    return 1.0 - smoothstep(t_hold, t_out, t)


class Pose:
    def __init__(self):
        self.rot = {}
        self.move = None

    def turn(self, joint, axis, deg):
        if not deg:
            return
        q = quat_axis(axis, deg)
        self.rot[joint] = quat_mul(q, self.rot[joint]) if joint in self.rot else q

    def pitch(self, joint, deg):
        self.turn(joint, (1, 0, 0), deg)

    def yaw(self, joint, deg):
        self.turn(joint, (0, 1, 0), deg)

    def roll(self, joint, deg):
        self.turn(joint, (0, 0, 1), deg)


class Body:
    """Names of the rig's chains, for clip functions."""

    def __init__(self, rig, desc, wide_jaw=True):
        self.rig, self.desc = rig, desc
        self.jaw = 34.0 if wide_jaw else 18.0  # how far the mouth opens in a roar
        n = rig.names
        self.tail = sorted([j for j in n if j.startswith("tail")], key=lambda s: int(s[4:]))
        self.neck = sorted([j for j in n if j.startswith("neck")], key=lambda s: int(s[4:]))
        self.plan = desc["plan"]
        self.H = desc["H"]
        self.L = desc["L"]
        self.wings = rig.has("wing1.L")
        self.quad = self.plan == "quadruped"
        self.has_arms = rig.has("upperarm.L") and not self.quad


def sample(fn, length, loop):
    """Keys at FPS over [0, length]; a loop's last key equals its first."""
    n = max(2, int(round(length * FPS)) + 1)
    times = [length * k / (n - 1) for k in range(n)]
    poses = [fn(t) for t in times]
    if loop:
        poses[-1] = poses[0]
    return times, poses


# ---------------------------------------------------------------- idle

def idle(b):
    T = clamp(2.0 + 0.55 * b.H, 2.4, 4.5)

    def f(t):
        w = 2 * math.pi * t / T
        p = Pose()
        p.pitch("spine1", 1.2 * math.sin(w))
        p.pitch("chest", -1.0 * math.sin(w))
        for k, j in enumerate(b.neck):
            p.pitch(j, -1.5 * math.sin(w + 0.6) / len(b.neck))
            p.yaw(j, 4.0 * math.sin(w * 1 + 1.0) / len(b.neck))
        p.pitch("head", 2.5 * math.sin(w + 1.2))
        p.yaw("head", 5.0 * math.sin(w + 0.3))
        p.pitch("jaw", 2.0 + 2.0 * math.sin(2 * w))
        for k, j in enumerate(b.tail):
            p.yaw(j, 3.0 * math.sin(w - 0.5 * k))
            p.pitch(j, 0.8 * math.sin(w - 0.4 * k))
        if b.wings:
            for s, sg in (("L", 1), ("R", -1)):
                p.roll("wing1." + s, sg * 3.0 * math.sin(w))
        p.move = (0.0, -0.004 * b.H * (1 - math.cos(w)), 0.0)
        return p
    return T, f, True


# ---------------------------------------------------------------- roar

def roar(b):
    T = 2.6 if b.H > 1.0 else 1.6

    def f(t):
        e = env(t, T * 0.2, T * 0.75, T)
        shake = math.sin(2 * math.pi * 7 * t) * env(t, T * 0.25, T * 0.7, T * 0.8)
        p = Pose()
        p.pitch("chest", -4.0 * e)
        p.pitch("spine1", -2.0 * e)
        for j in b.neck:
            p.pitch(j, -(30.0 if b.quad and len(b.neck) > 3 else 16.0) * e / len(b.neck))
        p.pitch("head", -14.0 * e)
        p.yaw("head", 3.0 * shake)
        p.pitch("jaw", 4 + b.jaw * e)
        for k, j in enumerate(b.tail):
            p.pitch(j, 3.0 * e)
            p.yaw(j, 2.0 * shake * (k + 1) / len(b.tail))
        if b.has_arms:
            for s in ("L", "R"):
                p.pitch("upperarm." + s, -20.0 * e)
                p.pitch("forearm." + s, -15.0 * e)
        if b.wings:
            for s, sg in (("L", 1), ("R", -1)):
                p.roll("wing1." + s, sg * 18.0 * e)
                p.roll("wing3." + s, sg * 8.0 * e)
        return p
    return T, f, False


# ---------------------------------------------------------------- walk

def _ik(hip, knee0, ankle0, target):
    """Knee and the thigh / shin pitches that put the ankle on `target` (y, z plane)."""
    def yz(v):
        return (v[1], v[2])
    h, k0, a0, tg = yz(hip), yz(knee0), yz(ankle0), yz(target)
    la = math.hypot(k0[0] - h[0], k0[1] - h[1])
    lb = math.hypot(a0[0] - k0[0], a0[1] - k0[1])
    dy, dz = tg[0] - h[0], tg[1] - h[1]
    d = clamp(math.hypot(dy, dz), abs(la - lb) + 1e-6, la + lb - 1e-6)
    base = math.atan2(dz, dy)
    cos_a = clamp((la * la + d * d - lb * lb) / (2 * la * d), -1.0, 1.0)
    alpha = math.acos(cos_a)
    # which side the knee bends to, as in the rest pose
    ry, rz = a0[0] - h[0], a0[1] - h[1]
    ky, kz = k0[0] - h[0], k0[1] - h[1]
    side = 1.0 if (ry * kz - rz * ky) >= 0 else -1.0
    ang = base + side * alpha
    knee = (h[0] + la * math.cos(ang), h[1] + la * math.sin(ang))
    psi = lambda y, z: math.atan2(z, y)
    th1 = psi(knee[0] - h[0], knee[1] - h[1]) - psi(k0[0] - h[0], k0[1] - h[1])
    ank = (h[0] + d * math.cos(base), h[1] + d * math.sin(base))
    th2w = psi(ank[0] - knee[0], ank[1] - knee[1]) - psi(a0[0] - k0[0], a0[1] - k0[1])
    return math.degrees(th1), math.degrees(th2w - th1)


def walk_speed(b):
    """Walking speed (m/s) from the leg length: a Froude number of about 0.25."""
    return 1.57 * math.sqrt(b.H) * (0.6 if b.wings else 1.0)


def walk(b):
    H = b.H
    v = walk_speed(b)
    T = 0.76 * math.sqrt(H) * (1.2 if b.quad else 1.0)
    duty = 0.62
    stride = v * duty * T
    lift = 0.14 * H
    rig = b.rig
    legs = [("thigh.L", "shin.L", "foot.L", "toe.L", 0.0), ("thigh.R", "shin.R", "foot.R", "toe.R", 0.5)]
    if b.quad:
        legs += [("upperarm.L", "forearm.L", "hand.L", "finger.L", 0.25),
                 ("upperarm.R", "forearm.R", "hand.R", "finger.R", 0.75)]

    def f(t):
        p = Pose()
        ph = t / T
        bob = -0.02 * H * (0.5 + 0.5 * math.cos(4 * math.pi * ph))
        p.move = (0.0, bob, 0.0)
        for (a, bn, c, d, off) in legs:
            hip = rig.pos[rig.j(a)]
            knee = rig.pos[rig.j(bn)]
            ankle = rig.pos[rig.j(c)]
            ball = rig.pos[rig.j(d)]
            phi = (ph + off) % 1.0
            if phi < duty:
                dz = stride * (0.5 - phi / duty)
                dy = 0.0
            else:
                s = (phi - duty) / (1 - duty)
                dz = stride * (-0.5 + smoothstep(0, 1, s))
                dy = lift * math.sin(math.pi * s)
            target = (ankle[0], ankle[1] + dy - bob, ankle[2] + dz)
            hip_b = (hip[0], hip[1], hip[2])
            th1, th2 = _ik(hip_b, knee, ankle, target)
            p.pitch(a, th1)
            p.pitch(bn, th2)
            p.pitch(c, -(th1 + th2))
            del ball
        w = 2 * math.pi * ph
        for k, j in enumerate(b.tail):
            p.yaw(j, 4.0 * math.sin(w - 0.6 * k))
        for j in b.neck:
            p.pitch(j, 1.5 * math.sin(2 * w) / max(1, len(b.neck)))
        p.yaw("head", 3.0 * math.sin(w))
        if b.has_arms:
            for s, o in (("L", 0.0), ("R", math.pi)):
                p.pitch("upperarm." + s, 6.0 * math.sin(w + o))
        if b.wings:
            for s, sg in (("L", 1), ("R", -1)):
                p.roll("wing1." + s, sg * 6.0 * math.sin(2 * w))
        return p
    return T, f, True, v


# ---------------------------------------------------------------- actions

def action(b, kind):
    T = 2.4

    def f(t):
        p = Pose()
        e = env(t, 0.5, 1.7, T)
        if kind == "bite":
            lunge = env(t, 0.7, 1.0, 1.6)
            for j in b.neck:
                p.pitch(j, (-10 * e + 26 * lunge) / len(b.neck))
            p.pitch("head", -8 * e + 10 * lunge)
            snap = math.sin(math.pi * clamp((t - 0.3) / 0.9, 0, 1))
            p.pitch("jaw", 35 * snap * (1 - lunge) + 3)
            p.pitch("chest", 6 * lunge)
            for k, j in enumerate(b.tail):
                p.pitch(j, 4 * lunge)
                p.yaw(j, 6 * e * math.sin(2 * math.pi * t / T - k * 0.5))
        elif kind == "leap":
            s = clamp((t - 0.4) / 1.0, 0, 1)
            crouch = env(t, 0.35, 0.45, 0.6) + env(t, 1.4, 1.5, 1.9)
            hgt = math.sin(math.pi * s) * 0.5 * b.H if 0 < s < 1 else 0.0
            p.move = (0.0, hgt - 0.12 * b.H * crouch, 0.0)
            tuck = math.sin(math.pi * s) if 0 < s < 1 else 0.0
            for sd in ("L", "R"):
                p.pitch("thigh." + sd, -35 * tuck + 25 * crouch)
                p.pitch("shin." + sd, 55 * tuck - 40 * crouch)
                p.pitch("foot." + sd, -20 * tuck + 15 * crouch)
                if b.rig.has("upperarm." + sd):
                    p.pitch("upperarm." + sd, -40 * tuck)
                    p.roll("upperarm." + sd, (25 if sd == "L" else -25) * tuck)
            p.pitch("jaw", 30 * tuck)
            for j in b.tail:
                p.pitch(j, -4 * tuck)
        elif kind == "flap":
            for k in range(3):
                pass
            beat = math.sin(2 * math.pi * 3 * t / T) * e
            s = clamp((t - 0.3) / 1.6, 0, 1)
            p.move = (0.0, math.sin(math.pi * s) * 0.35 * b.H if 0 < s < 1 else 0.0, 0.0)
            for sd, sg in (("L", 1), ("R", -1)):
                if b.wings:
                    p.roll("wing1." + sd, sg * 40 * beat)
                    p.roll("wing3." + sd, sg * 15 * beat)
                else:
                    p.roll("upperarm." + sd, sg * (35 + 45 * beat) * e)
                    p.pitch("upperarm." + sd, -30 * e)
                    p.pitch("forearm." + sd, -40 * e)
            p.pitch("head", -10 * e)
            p.pitch("jaw", 20 * e)
        elif kind == "tailswipe":
            for k, j in enumerate(b.tail):
                amp = 14 + 6 * k / max(1, len(b.tail))
                p.yaw(j, amp * e * math.sin(2 * math.pi * 1.5 * t / T * 2 - 0.35 * k))
            p.yaw("spine1", 4 * e * math.sin(2 * math.pi * 1.5 * t / T * 2))
            p.yaw("head", -8 * e * math.sin(2 * math.pi * 1.5 * t / T * 2))
        elif kind == "charge":
            jab = env(t, 0.4, 0.8, 1.2)
            toss = env(t, 1.0, 1.25, 1.8)
            p.move = (0.0, 0.0, 0.06 * b.L * jab)
            for j in b.neck:
                p.pitch(j, (18 * jab - 18 * toss) / len(b.neck))
            p.pitch("head", 16 * jab - 22 * toss)
            p.pitch("chest", 5 * jab)
            p.pitch("jaw", 8 * toss)
        elif kind == "rear":
            up = e
            p.pitch("spine1", -10 * up)
            p.pitch("chest", -8 * up)
            for j in b.neck:
                p.pitch(j, -20 * up / len(b.neck))
            p.pitch("head", -20 * up)
            p.pitch("jaw", 25 * env(t, 0.8, 1.6, 2.0))
            for s in ("L", "R"):
                if b.rig.has("upperarm." + s):
                    p.pitch("upperarm." + s, -25 * up)
                    p.pitch("forearm." + s, 20 * up)
        elif kind == "stomp":
            lift_ = env(t, 0.5, 0.9, 1.1)
            for j in b.neck:
                p.pitch(j, -12 * e / len(b.neck))
            p.pitch("head", -10 * e)
            p.pitch("upperarm.L", -25 * lift_)
            p.pitch("forearm.L", 40 * lift_)
            p.pitch("hand.L", -15 * lift_)
            p.pitch("jaw", 20 * e)
        elif kind == "butt":
            down = env(t, 0.5, 0.8, 1.0)
            hit = env(t, 0.8, 1.0, 1.5)
            p.move = (0.0, 0.0, 0.08 * b.L * hit)
            for j in b.neck:
                p.pitch(j, 35 * (down + hit) * 0.5 / len(b.neck))
            p.pitch("head", 30 * (down + hit) * 0.5)
            p.pitch("chest", 10 * (down + hit) * 0.5)
            for j in b.tail:
                p.pitch(j, 3 * (down + hit) * 0.5)
        return p
    return T, f, False


def look_around(b):
    T = 3.2

    def f(t):
        p = Pose()
        s = math.sin(2 * math.pi * t / T)
        e = env(t, 0.3, T - 0.4, T)
        for j in b.neck:
            p.yaw(j, 30 * s * e / max(1, len(b.neck)))
            p.pitch(j, -6 * e / max(1, len(b.neck)))
        p.yaw("head", 20 * s * e)
        p.pitch("head", -6 * e)
        p.pitch("jaw", 3 + 3 * math.sin(2 * math.pi * 4 * t / T) * e)
        for k, j in enumerate(b.tail):
            p.yaw(j, -5 * s * e)
        return p
    return T, f, False


def head_down(b):
    T = 3.0

    def f(t):
        p = Pose()
        e = env(t, 0.9, 2.1, T)
        nibble = math.sin(2 * math.pi * 5 * t / T) * env(t, 0.9, 2.0, 2.1)
        for j in b.neck:
            p.pitch(j, (45 if len(b.neck) > 2 else 22) * e / len(b.neck))
        p.pitch("head", 25 * e)
        p.pitch("chest", 6 * e)
        p.pitch("jaw", 6 + 6 * nibble)
        for j in b.tail:
            p.pitch(j, -2 * e)
        if b.wings:
            for s, sg in (("L", 1), ("R", -1)):
                p.roll("wing1." + s, -sg * 10 * e)
        return p
    return T, f, False


ACTIONS = {
    "tyrannosaurus": "bite", "giganotosaurus": "bite", "allosaurus": "bite", "carnotaurus": "butt",
    "dilophosaurus": "bite", "spinosaurus": "bite", "baryonyx": "bite", "velociraptor": "leap", "fukuiraptor": "leap",
    "coelophysis": "leap", "archaeopteryx": "flap", "pachycephalosaurus": "butt", "triceratops": "charge",
    "styracosaurus": "charge", "protoceratops": "charge", "stegosaurus": "tailswipe", "ankylosaurus": "tailswipe",
    "parasaurolophus": "rear", "kamuysaurus": "rear", "iguanodon": "rear", "brachiosaurus": "stomp",
    "diplodocus": "tailswipe", "apatosaurus": "tailswipe", "pteranodon": "flap", "dimorphodon": "flap",
}


def all_clips(rig, desc, dino_id):
    # hunters open their jaws wide; beaks and bills less
    b = Body(rig, desc, ACTIONS[dino_id] in ("bite", "leap"))
    out = {}
    T, f, loop = idle(b)
    out["idle"] = (T, f, loop)
    out["roar"] = roar(b)
    out["action"] = action(b, ACTIONS[dino_id])
    T, f, loop, v = walk(b)
    out["walk"] = (T, f, loop)
    out["a1"] = look_around(b)
    out["a2"] = head_down(b)
    return out, v
