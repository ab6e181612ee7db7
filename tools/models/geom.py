"""Small vector, quaternion and mesh-building helpers for the model generator (standard library only)."""
import math


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def norm(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def lerp(a, b, t):
    return a + (b - a) * t


def lerp3(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def clamp(x, lo, hi):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0), 0.0, 1.0) if e1 != e0 else (1.0 if x >= e1 else 0.0)
    return t * t * (3 - 2 * t)


def catmull(p0, p1, p2, p3, t):
    t2, t3 = t * t, t * t * t
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (-p0 + 3 * p1 - 3 * p2 + p3) * t3)


def catmull_list(values, u):
    """Catmull-Rom through a list of scalars or tuples at parameter u in [0, len-1]."""
    n = len(values)
    i = int(clamp(math.floor(u), 0, n - 2))
    t = u - i
    idx = [max(i - 1, 0), i, i + 1, min(i + 2, n - 1)]
    v = [values[k] for k in idx]
    if isinstance(v[0], tuple):
        return tuple(catmull(v[0][c], v[1][c], v[2][c], v[3][c], t) for c in range(len(v[0])))
    return catmull(v[0], v[1], v[2], v[3], t)


# --- quaternions (x, y, z, w) ---

def quat_axis(axis, deg):
    a = math.radians(deg) * 0.5
    ax = norm(axis)
    s = math.sin(a)
    return (ax[0] * s, ax[1] * s, ax[2] * s, math.cos(a))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_rotate(q, v):
    qv = (q[0], q[1], q[2])
    t = mul(cross(qv, v), 2.0)
    return add(add(v, mul(t, q[3])), cross(qv, t))


def euler(x=0.0, y=0.0, z=0.0):
    """Rotation about X, then Y, then Z (degrees), as one quaternion."""
    q = (0.0, 0.0, 0.0, 1.0)
    if z:
        q = quat_axis((0, 0, 1), z)
    if y:
        q = quat_mul(quat_axis((0, 1, 0), y), q) if z else quat_axis((0, 1, 0), y)
    if x:
        q = quat_mul(q, quat_axis((1, 0, 0), x)) if (y or z) else quat_axis((1, 0, 0), x)
    return q


# --- deterministic noise ---

def hash3(ix, iy, iz, seed):
    h = (ix * 374761393 + iy * 668265263 + iz * 2147483647 + seed * 144665) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(p, seed):
    x, y, z = p
    ix, iy, iz = math.floor(x), math.floor(y), math.floor(z)
    fx, fy, fz = x - ix, y - iy, z - iz
    ux, uy, uz = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy), fz * fz * (3 - 2 * fz)
    r = 0.0
    for dz in (0, 1):
        for dy in (0, 1):
            for dx in (0, 1):
                w = (ux if dx else 1 - ux) * (uy if dy else 1 - uy) * (uz if dz else 1 - uz)
                r += w * hash3(ix + dx, iy + dy, iz + dz, seed)
    return r


class MeshBuilder:
    """Triangles with per-vertex colour and up to four joint weights; normals made per part."""

    def __init__(self):
        self.pos, self.nrm, self.col, self.jnt, self.wgt, self.tri = [], [], [], [], [], []

    def vertex(self, p, color, weights):
        """weights: list of (joint index, weight); the four largest are kept and normalised."""
        ws = sorted(weights, key=lambda jw: -jw[1])[:4]
        total = sum(w for _, w in ws) or 1.0
        ws = [(j, w / total) for j, w in ws]
        while len(ws) < 4:
            ws.append((0, 0.0))
        self.pos.append(p)
        self.nrm.append((0.0, 0.0, 0.0))
        self.col.append(color)
        self.jnt.append(tuple(j for j, _ in ws))
        self.wgt.append(tuple(w for _, w in ws))
        return len(self.pos) - 1

    def begin(self):
        return len(self.pos), len(self.tri)

    def smooth(self, mark, outward_hint=None):
        """Area-weighted normals over the triangles added since `mark`."""
        v0, t0 = mark
        acc = {}
        for (a, b, c) in self.tri[t0:]:
            n = cross(sub(self.pos[b], self.pos[a]), sub(self.pos[c], self.pos[a]))
            for k in (a, b, c):
                acc[k] = add(acc.get(k, (0.0, 0.0, 0.0)), n)
        for k, n in acc.items():
            if length(n) > 1e-20:
                self.nrm[k] = norm(n)
            elif outward_hint:
                self.nrm[k] = outward_hint
        for k in range(v0, len(self.pos)):
            if k not in acc:
                self.nrm[k] = outward_hint or (0.0, 1.0, 0.0)

    def set_normal(self, k, n):
        self.nrm[k] = norm(n)

    def triangle_count(self):
        return len(self.tri)


def frame_for(tangent, ref=(1.0, 0.0, 0.0)):
    """An orthonormal (side, up) pair across `tangent`; side follows `ref` where it can."""
    t = norm(tangent)
    side = sub(ref, mul(t, dot(ref, t)))
    if length(side) < 1e-6:
        alt = (0.0, 0.0, 1.0) if abs(t[2]) < 0.9 else (0.0, 1.0, 0.0)
        side = sub(alt, mul(t, dot(alt, t)))
    side = norm(side)
    up = norm(cross(t, side))
    return side, up


def superellipse(angle, w, h_top, h_bottom, exponent):
    c, s = math.cos(angle), math.sin(angle)
    e = 2.0 / exponent
    x = w * math.copysign(abs(c) ** e, c)
    yy = math.copysign(abs(s) ** e, s)
    y = (h_top if yy >= 0 else h_bottom) * yy
    return x, y
