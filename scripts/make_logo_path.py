#!/usr/bin/env python3
"""Writes the logo's shape as a C array in JUCE's binary path format.

The mark: a ring, two rolling hills with a sun above them, a wind-swept
cloud and a small arrow pointing down into the hills (even-odd filled).
Run it again only to change the artwork; paste its output into COzmLogo.cpp."""
import math
import struct

out = bytearray(b"z")  # even-odd filling, so inner outlines cut holes

def m(x, y): out.extend(b"m" + struct.pack("<ff", x, y))
def l(x, y): out.extend(b"l" + struct.pack("<ff", x, y))
def b(*p):  out.extend(b"b" + struct.pack("<6f", *p))
def c():    out.extend(b"c")

def circle(cx, cy, r):
    k = 0.5522847 * r
    m(cx + r, cy)
    b(cx + r, cy + k, cx + k, cy + r, cx, cy + r)
    b(cx - k, cy + r, cx - r, cy + k, cx - r, cy)
    b(cx - r, cy - k, cx - k, cy - r, cx, cy - r)
    b(cx + k, cy - r, cx + r, cy - k, cx + r, cy)
    c()

circle(50, 50, 50)          # outer edge of the ring
circle(50, 50, 43)          # inner edge: a hole, so only the ring is filled
# far hill
m(9, 66); b(20, 52, 34, 50, 47, 58); b(58, 64, 72, 52, 91, 60); b(93, 66, 92, 70, 90, 74); l(12, 74); l(9, 66); c()
circle(68, 30, 8)           # the sun
# near hill
m(10, 77); b(26, 68, 44, 70, 58, 77); b(70, 83, 82, 76, 92, 72); b(88, 84, 72, 93, 50, 93); l(18, 86); l(10, 77); c()
# arrow into the hills
m(30, 22); l(38, 22); l(38, 40); l(44, 40); l(34, 51); l(24, 40); l(30, 40); c()
# cloud drifting over the sun
m(52, 40)
b(53, 36, 57, 35, 60, 37); b(62, 33, 68, 33, 70, 37); b(73, 35, 78, 36, 79, 40)
b(82, 40, 84, 42, 84, 44); b(80, 45, 76, 45, 72, 44); b(68, 46, 62, 46, 58, 44)
b(55, 45, 51, 45, 49, 44); b(48, 42, 49, 40, 52, 40); b(52, 40, 52, 40, 52, 40)
c()
out.extend(b"e")

print(f"// {len(out)} bytes")
rows = [", ".join(str(v) for v in out[i:i + 24]) for i in range(0, len(out), 24)]
print("static const unsigned char logoPathData[] = {\n    " + ",\n    ".join(rows) + "\n};")
