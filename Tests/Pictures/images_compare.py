#!/usr/bin/env python3
"""Runs every picture of the public conformance sets through the program's
decoders (the decode_pictures tool) and compares what comes out:

  PNG   with two independent reference decoders, Pillow and the pure-Python
        PNG reader (python3-png); where the two disagree, the PNG
        standard decides, and the table below says which one follows it;
  JPEG  with Pillow;
  GIF   with the expected first frame that the GIF suite gives for each case;

and checks that corrupt pictures, and copies of the pictures cut short
inside their picture data, are refused; that stray bytes between JPEG
segments change nothing; that the header check refuses nothing the
decoders would decode within the size limit; and that GIFs made here, whose
pixels are known by construction, come out as built (tiles of many colours,
disposal within a frame, cut-short and damaged data).

Tolerances, as a viewer's user would accept them: colours are compared
premultiplied by alpha as the program keeps them, one step apart at most
(the program premultiplies with a shift, not a division); 16-bit channels,
which the program cuts to 8 bits, one step more. Everything else is exact.

Usage: images_compare.py DECODE_TOOL CONFORMANCE_DIR
Nothing is written anywhere: copies are made in memory.
"""

import configparser
import io
import os
import struct
import subprocess
import sys
import zlib

import png
from PIL import Image

MAXIMUM_SIDE = 4096

# PNG files whose two references disagree, the one that follows the PNG
# standard, and why.
PNG_DISAGREEMENTS = {
    # A 4-bit grey picture with a tRNS grey value: the PNG standard compares
    # the value with the sample before any scaling; Pillow scales the samples
    # to 8 bits first and so misses the transparent pixels.
    "tbbn0g04.png": ("pypng", "tRNS grey matched at the picture's own bit depth"),
}

# GIF cases whose first frame here differs from the suite's: the suite lists
# frames as most animating readers play them, with a default delay added to
# images that have none ("force-animation"). A still picture shows the
# format's own reading instead: images without a delay make one frame. The
# file asks for no looping, so a viewer that plays it stops on that picture,
# which here is the suite's last frame (each image covers the screen).
GIF_LAST_FRAME_CASES = {
    "gif87a-animation": "no delays and no looping: one frame of all four images",
}

# GIF cases for which the suite gives no frame although the file has an
# image: a plain-text extension before it, whose text the suite does not
# render. Viewers ignore such text; the frame is the image after it, every
# pixel colour 0 of the table (black).
GIF_IMAGE_WITHOUT_TEXT = {"plain-text": bytes((0, 0, 0, 255)) * (40 * 8)}

# GIF cases beyond the program's size limit (4096 pixels on a side): refused
# by design, and their expected pixels are not in the set.
GIF_BEYOND_LIMIT = {"max-width", "max-height"}


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAILED:", what)


def run_tool(tool, pictures, decoders_only=False):
    """Decodes every picture; for each, None when refused or (w, h, rgba bytes)."""
    data = bytearray()
    for picture in pictures:
        data += b"%d\n" % len(picture) + picture
    args = [tool] + (["--decoders-only"] if decoders_only else [])
    out = subprocess.run(args, input=bytes(data), stdout=subprocess.PIPE, check=True).stdout
    answers, pos = [], 0
    for _ in pictures:
        end = out.index(b"\n", pos)
        words = out[pos:end].split()
        pos = end + 1
        if words[0] == b"refused":
            answers.append(None)
            continue
        w, h = int(words[1]), int(words[2])
        answers.append((w, h, out[pos:pos + w * h * 4]))
        pos += w * h * 4
    return answers


def premultiplied(rgba):
    """8-bit straight RGBA to premultiplied, rounded exactly."""
    out = bytearray(rgba)
    for i in range(0, len(out), 4):
        a = out[i + 3]
        if a != 255:
            for j in range(3):
                out[i + j] = (out[i + j] * a + 127) // 255
    return bytes(out)


def max_difference(a, b):
    return max((abs(x - y) for x, y in zip(a, b)), default=0)


# --- references ----------------------------------------------------------

def pillow_rgba(data):
    """Pillow's picture as 8-bit straight RGBA and its bit depth; Pillow's own
    conversion of 16-bit grey clips instead of scaling, so those samples (and
    their tRNS value) are scaled here."""
    image = Image.open(io.BytesIO(data))
    image.load()
    if image.mode in ("I", "I;16", "I;16B"):
        transparent = image.info.get("transparency")
        samples = image.getdata()
        out = bytearray()
        for v in samples:
            g = (v * 255 + 32767) // 65535
            out += bytes((g, g, g, 0 if v == transparent else 255))
        return image.size, bytes(out)
    return image.size, image.convert("RGBA").tobytes()


def pypng_rgba(data):
    """The pure-Python reader's picture as 8-bit straight RGBA, and whether
    its samples had 16 bits."""
    width, height, rows, info = png.Reader(bytes=data).asRGBA()
    depth = info["bitdepth"]
    top = (1 << depth) - 1
    out = bytearray()
    for row in rows:
        out += bytes((v * 255 + top // 2) // top for v in row)
    return (width, height), bytes(out), depth > 8


def png_is_sixteen_bit(data):
    return data[24] == 16


# --- copies made here -----------------------------------------------------

def png_chunks(data):
    pos, chunks = 8, []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.append((kind, pos + 8, length))
        pos += 12 + length
    return chunks


def png_cut_in_pixel_data(data):
    """The PNG cut in the middle of its compressed pixel data."""
    idat = [(start, length) for kind, start, length in png_chunks(data) if kind == b"IDAT"]
    total = sum(length for _, length in idat)
    if total < 4:
        return None
    middle = total // 2
    for start, length in idat:
        if middle < length:
            return data[:start + middle]
        middle -= length
    return None


def jpeg_segments(data):
    """(marker, position) of each marker up to the first scan's data."""
    pos, found = 2, []
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        found.append((marker, pos))
        if marker == 0xDA:
            break
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        pos += 2 + length
    return found


def jpeg_cuts(data):
    """Copies cut inside the picture data: half way through it, and a few
    bytes before its end."""
    segments = jpeg_segments(data)
    if not segments or segments[-1][0] != 0xDA:
        return []
    scan = segments[-1][1]
    end = len(data) - 2 if data[-2:] == b"\xff\xd9" else len(data)
    cuts = []
    if end - scan > 40:
        cuts.append(("half way", data[:(scan + end) // 2]))
        cuts.append(("8 bytes before the end", data[:end - 8]))
    return cuts


def jpeg_with_stray_bytes(data):
    """Stray bytes before each segment after the first: libjpeg skips them."""
    segments = jpeg_segments(data)
    if len(segments) < 2:
        return None
    out, previous = bytearray(data[:segments[1][1]]), segments[1][1]
    for _, pos in segments[1:]:
        out += data[previous:pos] + b"\x00\x13\x37"
        previous = pos
    out += data[previous:]
    return bytes(out)


def gif_first_image_data(data):
    """(start, end) of the first image's LZW sub-blocks."""
    flags = data[10]
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    while pos < len(data):
        block = data[pos]
        if block == 0x21:
            pos += 2
            while pos < len(data) and data[pos]:
                pos += 1 + data[pos]
            pos += 1
        elif block == 0x2C:
            image_flags = data[pos + 9]
            pos += 10 + (3 << ((image_flags & 7) + 1) if image_flags & 0x80 else 0) + 1
            start = pos
            while pos < len(data) and data[pos]:
                pos += 1 + data[pos]
            return start, pos
        else:
            return None
    return None


class GifMaker:
    """Writes GIFs whose pixels are known: every code a literal, a clear code
    before each second one so that the code size stays put."""

    def __init__(self, width, height, colours=None, loop=False):
        self.out = bytearray(b"GIF89a" + struct.pack("<HH", width, height))
        self.starts = []
        if colours:
            self.out += bytes((0x80 | 7, 0, 0)) + self.table(colours, 256)
        else:
            self.out += bytes((0, 0, 0))
        if loop:
            self.out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"

    @staticmethod
    def table(colours, size):
        colours = list(colours) + [(0, 0, 0)] * (size - len(colours))
        return b"".join(bytes(c) for c in colours)

    def image(self, left, top, width, height, indices, local=None, delay=None,
              disposal=0, transparent=None):
        if delay is not None or transparent is not None or disposal:
            flags = (disposal << 2) | (1 if transparent is not None else 0)
            self.out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, delay or 0,
                                    transparent or 0, 0)
        flags = (0x80 | 7) if local else 0
        self.starts.append(len(self.out))
        self.out += b"\x2c" + struct.pack("<HHHHB", left, top, width, height, flags)
        if local:
            self.out += self.table(local, 256)
        self.out += b"\x08" + self.sub_blocks(self.lzw(indices))

    @staticmethod
    def lzw(indices):
        bits, count = 0, 0
        out = bytearray()
        def put(code):
            nonlocal bits, count
            bits |= code << count
            count += 9
            while count >= 8:
                out.append(bits & 0xFF)
                bits >>= 8
                count -= 8
        for i, index in enumerate(indices):
            if i % 2 == 0:
                put(256)
            put(index)
        put(257)
        if count:
            out.append(bits & 0xFF)
        return bytes(out)

    @staticmethod
    def sub_blocks(data):
        out = bytearray()
        for i in range(0, len(data), 255):
            part = data[i:i + 255]
            out += bytes((len(part),)) + part
        return bytes(out + b"\x00")

    def finish(self):
        return bytes(self.out + b"\x3b")


def crafted_gifs():
    """(name, data, expected straight RGBA or None for refused)."""
    cases = []
    red, green, blue, white = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)

    # A 4 × 2 picture of two tiles, each of 4 colours from its own table,
    # no delays: one frame of both.
    tiles = GifMaker(4, 2)
    tiles.image(0, 0, 2, 2, [0, 1, 2, 3], local=[red, green, blue, white])
    tiles.image(2, 0, 2, 2, [0, 1, 2, 3], local=[(1, 2, 3), (4, 5, 6), (7, 8, 9), (10, 11, 12)])
    tiled = tiles.finish()
    cases.append(("tiles of their own colours", tiled,
                  bytes([255, 0, 0, 255, 0, 255, 0, 255, 1, 2, 3, 255, 4, 5, 6, 255,
                         0, 0, 255, 255, 255, 255, 255, 255, 7, 8, 9, 255, 10, 11, 12, 255])))

    # The same cut inside the second tile's data: refused, not half shown.
    second = tiles.starts[1]
    cases.append(("tiles cut inside the second", tiled[:second + 10 + 768 + 3], None))
    cases.append(("tiles cut between the two", tiled[:second], None))

    # Disposal within a frame: an image cleared to transparent (2) and one
    # restored to what was there (3) before the next is drawn; the delay of
    # the last image ends the frame.
    disposal = GifMaker(2, 1, colours=[red, green, blue])
    disposal.image(0, 0, 2, 1, [0, 0])                       # red red
    disposal.image(0, 0, 1, 1, [1], disposal=2)              # green, then cleared
    disposal.image(1, 0, 1, 1, [2], disposal=3)              # blue, then red again
    disposal.image(0, 0, 1, 1, [2], transparent=2, delay=10) # transparent: nothing drawn
    disposal.image(0, 0, 2, 1, [1, 1])                       # the next frame
    cases.append(("disposal within a frame", disposal.finish(),
                  bytes([0, 0, 0, 0, 255, 0, 0, 255])))

    # A looping file whose images carry no delay: viewers play them as
    # frames, so the first image alone.
    looping = GifMaker(1, 1, colours=[red, green], loop=True)
    looping.image(0, 0, 1, 1, [0])
    looping.image(0, 0, 1, 1, [1])
    cases.append(("looping without delays", looping.finish(), bytes([255, 0, 0, 255])))

    # A colour beyond the table of an image: refused.
    outside = GifMaker(1, 1)
    outside.image(0, 0, 1, 1, [3], local=None)
    cases.append(("colour without a table", outside.finish(), None))
    return cases


# --- the sets ----------------------------------------------------------------

def read(path):
    with open(path, "rb") as f:
        return f.read()


def compare(results, what, answer, size, expected, tolerance):
    if answer is None:
        results.check(False, "%s: refused, expected a %dx%d picture" % (what, size[0], size[1]))
        return
    w, h, pixels = answer
    if (w, h) != tuple(size):
        results.check(False, "%s: %dx%d, expected %dx%d" % (what, w, h, size[0], size[1]))
        return
    difference = max_difference(pixels, premultiplied(expected))
    results.check(difference <= tolerance,
                  "%s: pixels differ by %d (at most %d allowed)" % (what, difference, tolerance))


def main():
    tool, root = sys.argv[1], os.path.join(sys.argv[2], "images")
    results = Results()
    inputs = []         # (what, data, check function taking the answer)

    def refused(what, data):
        inputs.append((what, data, lambda a: results.check(a is None, what + ": shown, expected refused")))

    # PNG
    png_dir = os.path.join(root, "png")
    for name in sorted(f for f in os.listdir(png_dir) if f.endswith(".png")):
        data = read(os.path.join(png_dir, name))
        if name.startswith("x"):
            refused("png/" + name + " (corrupt)", data)
            continue
        tolerance = 1 + (1 if png_is_sixteen_bit(data) else 0)
        references = {}
        try:
            references["Pillow"] = pillow_rgba(data)
        except Exception as error:
            print("note: Pillow cannot read png/%s (%s)" % (name, error))
        try:
            size, rgba, _ = pypng_rgba(data)
            references["pypng"] = (size, rgba)
        except Exception as error:
            print("note: pypng cannot read png/%s (%s)" % (name, error))
        if not references:
            results.check(False, "png/%s: no reference reads it" % name)
            continue
        if name in PNG_DISAGREEMENTS:
            chosen, reason = PNG_DISAGREEMENTS[name]
            other = [r for r in references if r != chosen]
            for r in other:
                results.check(max_difference(references[r][1], references[chosen][1]) > tolerance,
                              "png/%s: the references no longer disagree" % name)
            references = {chosen: references[chosen]}
            print("note: png/%s follows %s: %s" % (name, chosen, reason))
        elif len(references) == 2:
            a, b = references["Pillow"][1], references["pypng"][1]
            results.check(max_difference(a, b) <= 1,
                          "png/%s: the references disagree, and no entry says which follows the format" % name)
        for reference, (size, rgba) in references.items():
            inputs.append(("png/%s against %s" % (name, reference), data,
                           lambda a, w="png/%s against %s" % (name, reference), s=size, e=rgba, t=tolerance:
                           compare(results, w, a, s, e, t)))
        cut = png_cut_in_pixel_data(data)
        if cut:
            refused("png/%s cut inside its pixel data" % name, cut)

    # JPEG
    jpeg_dir = os.path.join(root, "jpeg")
    for name in sorted(f for f in os.listdir(jpeg_dir) if f.endswith(".jpg")):
        data = read(os.path.join(jpeg_dir, name))
        image = Image.open(io.BytesIO(data))
        image.load()
        rgba = image.convert("RGB").convert("RGBA").tobytes()
        what = "jpeg/%s against Pillow" % name
        inputs.append((what, data, lambda a, w=what, s=image.size, e=rgba: compare(results, w, a, s, e, 1)))
        for how, cut in jpeg_cuts(data):
            refused("jpeg/%s cut %s" % (name, how), cut)
        stray = jpeg_with_stray_bytes(data)
        if stray:
            what = "jpeg/%s with stray bytes between segments" % name
            inputs.append((what, stray, lambda a, w=what, s=image.size, e=rgba: compare(results, w, a, s, e, 1)))

    # Damaged JPEGs: never a crash. What Pillow decodes comes out as Pillow
    # has it. What Pillow refuses is no reference: Pillow's own header
    # reader is stricter than libjpeg, and its decoding gives up on some
    # damage libjpeg decodes past (as viewers show it). Such a file may be
    # shown, at the size its header declares, unless its data ends before
    # its picture does (the cut copies above check that rule).
    fuzz_dir = os.path.join(jpeg_dir, "fuzz")
    for name in sorted(os.listdir(fuzz_dir)):
        data = read(os.path.join(fuzz_dir, name))
        what = "jpeg/fuzz/" + name
        try:
            image = Image.open(io.BytesIO(data))
            size = image.size
        except Exception:
            inputs.append((what, data, lambda a: None))
            continue
        try:
            image.load()
            if max(size) > MAXIMUM_SIDE:
                raise ValueError("beyond the size limit")
            rgba = image.convert("RGB").convert("RGBA").tobytes()
        except Exception:
            inputs.append((what, data, lambda a, w=what, s=size: results.check(
                a is None or (a[0], a[1]) == s, w + ": shown at another size than its header's")))
            continue
        what += " against Pillow"
        inputs.append((what, data, lambda a, w=what, s=size, e=rgba: compare(results, w, a, s, e, 1)))

    # GIF
    gif_dir = os.path.join(root, "gif")
    for case in read(os.path.join(gif_dir, "TESTS")).decode().split():
        conf = configparser.ConfigParser()
        conf.read(os.path.join(gif_dir, case + ".conf"))
        config = conf["config"]
        data = read(os.path.join(gif_dir, config["input"]))
        frames = [f for f in config.get("frames", "").split(",") if f]
        what = "gif/" + case
        if case in GIF_IMAGE_WITHOUT_TEXT:
            size = (int(config["width"]), int(config["height"]))
            inputs.append((what, data, lambda a, w=what, s=size, e=GIF_IMAGE_WITHOUT_TEXT[case]:
                           compare(results, w, a, s, e, 0)))
        elif not frames or case in GIF_BEYOND_LIMIT:
            refused(what, data)
        else:
            frame = frames[-1] if case in GIF_LAST_FRAME_CASES else frames[0]
            if case in GIF_LAST_FRAME_CASES:
                print("note: %s: the suite's last frame: %s" % (what, GIF_LAST_FRAME_CASES[case]))
            expected = read(os.path.join(gif_dir, conf[frame]["pixels"]))
            size = (int(config["width"]), int(config["height"]))
            inputs.append((what, data, lambda a, w=what, s=size, e=expected: compare(results, w, a, s, e, 0)))
            span = gif_first_image_data(data)
            if span and span[1] - span[0] >= 4:
                refused(what + " cut inside its first image", data[:(span[0] + span[1]) // 2])

    for name, data, expected in crafted_gifs():
        what = "crafted gif: " + name
        if expected is None:
            refused(what, data)
        else:
            width, height = struct.unpack("<HH", data[6:10])
            inputs.append((what, data, lambda a, w=what, s=(width, height), e=expected: compare(results, w, a, s, e, 0)))

    pictures = [data for _, data, _ in inputs]
    checked = run_tool(tool, pictures)
    for (_, _, check), answer in zip(inputs, checked):
        check(answer)

    # The header check refuses nothing the decoders decode within the limit.
    unchecked = run_tool(tool, pictures, decoders_only=True)
    for (what, _, _), a, b in zip(inputs, checked, unchecked):
        if b is not None and max(b[0], b[1]) <= MAXIMUM_SIDE:
            results.check(a == b, what + ": the header check refuses what the decoder decodes")

    print("%d passed, %d failed" % (results.passed, results.failed))
    return 0 if results.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
