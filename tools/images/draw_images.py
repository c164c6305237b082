#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Lorvane's toolbar, frame and tree images and writes them as XPM.

Every image is drawn from a few primitives (rectangles, polygons, discs,
a bold letter font) on a small pixel canvas, with a hand-picked palette so
the colour count stays small and the icons stay crisp at 32 and 16 pixels.

    tools/images/draw_images.py            # writes frame/images/*.xpm and packaging icons
    tools/images/draw_images.py --sheet S  # also writes an enlarged contact sheet PNG to S
    tools/images/draw_images.py --check    # fails when the committed files differ from the script
"""

import argparse
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# ---------------------------------------------------------------- palette
INK = "#1E1E1E"  # outlines of dark parts
CHIP = "#3C3C42"  # chip body
CHIP_HI = "#5E5E66"  # chip body top edge
PIN = "#CFCFCF"  # pins
PIN_LO = "#6A6A6A"  # pin shadow
WHITE = "#FFFFFF"
FLASH = "#2463C8"  # flash memory accent: blue
FLASH_LO = "#163E80"
EEPROM = "#8B3FB8"  # EEPROM accent: purple
EEPROM_LO = "#56236F"
READ = "#2FA84F"  # arrows out of the chip: green
READ_LO = "#17662D"
WRITE = "#E0452B"  # arrows into the chip: red
WRITE_LO = "#8A2212"
PLATE = "#C4C4C4"  # fuse plate
PLATE_HI = "#EAEAEA"
PLATE_LO = "#5A5A5A"
FUSE_RED = "#D42020"
FUSE_YELLOW = "#F2D22E"
FOLDER = "#F4C842"
FOLDER_HI = "#FAE08A"
FOLDER_BACK = "#D9A21F"
FOLDER_LO = "#946A0C"
PAPER_LINE = "#9AA4B0"
WOOD = "#B8732E"
WOOD_LO = "#6E4218"
DOORWAY = "#2B2B2B"
KNOB = "#F2D22E"
USB = "#2F6FD6"
USB_LO = "#1A3F7A"
METAL = "#D8D8D8"


# ---------------------------------------------------------------- canvas
class Canvas:
    """A grid of colour strings; None is transparent."""

    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = [[None] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return None

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with inclusive pixel corners."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        """The one-pixel border of the rectangle."""
        for x in range(x0, x1 + 1):
            self.set(x, y0, colour)
            self.set(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.set(x0, y, colour)
            self.set(x1, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def coverage_fill(self, inside, colour, threshold=0.5):
        """Fills pixels whose 4x4 sample coverage by `inside(x, y)` reaches threshold."""
        for y in range(self.h):
            for x in range(self.w):
                hits = sum(inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4)
                           for i in range(4) for j in range(4))
                if hits / 16 >= threshold:
                    self.set(x, y, colour)

    def poly(self, points, colour):
        """Fills a polygon given in pixel-edge coordinates (pixel x spans x..x+1)."""
        self.coverage_fill(lambda px, py: point_in_polygon(px, py, points), colour)

    def disc(self, cx, cy, r, colour, threshold=0.5):
        self.coverage_fill(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r, colour,
                           threshold)

    def glyph(self, x, y, rows, colour):
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "#":
                    self.set(x + i, y + j, colour)

    def paste(self, other, outline=None):
        """Draws `other` on top; `outline` rings its shape on transparent or other pixels."""
        if outline:
            for y in range(self.h):
                for x in range(self.w):
                    if other.get(x, y) is None and any(
                            other.get(x + dx, y + dy) is not None
                            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                        self.set(x, y, outline)
        for y in range(self.h):
            for x in range(self.w):
                if other.px[y][x] is not None:
                    self.px[y][x] = other.px[y][x]

    def colours(self):
        seen = []
        for row in self.px:
            for c in row:
                if c not in seen:
                    seen.append(c)
        return seen


def point_in_polygon(x, y, points):
    inside = False
    n = len(points)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            if x < xc:
                inside = not inside
    return inside


# ---------------------------------------------------------------- shared parts
LETTERS = {
    "F": ["######", "######", "##....", "#####.", "#####.", "##....", "##....", "##...."],
    "E": ["######", "######", "##....", "#####.", "#####.", "##....", "######", "######"],
}


def chip(cv, x0, y0, x1, y1, pins=4):
    """A DIP package: body between the pin rows, pins on the left and right."""
    bx0, bx1 = x0 + 3, x1 - 3
    cv.rect(bx0, y0, bx1, y1, CHIP)
    cv.frame(bx0, y0, bx1, y1, INK)
    cv.rect(bx0 + 1, y0 + 1, bx1 - 1, y0 + 1, CHIP_HI)
    mid = (bx0 + bx1) // 2
    cv.rect(mid - 1, y0 + 1, mid + 1, y0 + 2, INK)  # pin-1 notch
    cv.rect(mid, y0 + 1, mid, y0 + 2, INK)
    height = y1 - y0 + 1
    step = height // pins
    for k in range(pins):
        py = y0 + (step - 3) // 2 + k * step + 1
        for (px0, px1) in ((x0, bx0 - 1), (bx1 + 1, x1)):
            cv.rect(px0, py, px1, py + 1, PIN)
            cv.rect(px0, py + 2, px1, py + 2, PIN_LO)


def badge(cv, x, y, size, letter, fill, dark):
    """A square label with a bold white letter: blue F for flash, purple E for EEPROM."""
    cv.rect(x, y, x + size - 1, y + size - 1, fill)
    cv.frame(x, y, x + size - 1, y + size - 1, dark)
    glyph = LETTERS[letter]
    gx = x + (size - len(glyph[0])) // 2
    gy = y + (size - len(glyph)) // 2
    cv.glyph(gx, gy, glyph, WHITE)


def arrow(cv, cx, top, bottom, up, fill, dark, head=6, shaft=3):
    """A vertical arrow with a dark outline, from `top` to `bottom` (pixel rows)."""
    layer = Canvas(cv.w, cv.h)
    half = head + 0.5
    if up:
        tip, base = top, top + head + 1
        pts = [(cx + 0.5, tip), (cx + 0.5 + half, base), (cx + 0.5 + shaft, base),
               (cx + 0.5 + shaft, bottom + 1), (cx + 0.5 - shaft, bottom + 1),
               (cx + 0.5 - shaft, base), (cx + 0.5 - half, base)]
    else:
        tip, base = bottom + 1, bottom - head
        pts = [(cx + 0.5, tip), (cx + 0.5 + half, base), (cx + 0.5 + shaft, base),
               (cx + 0.5 + shaft, top), (cx + 0.5 - shaft, top), (cx + 0.5 - shaft, base),
               (cx + 0.5 - half, base)]
    layer.poly(pts, fill)
    cv.paste(layer, outline=dark)


def fuse_plate(cv, x0, y0, x1, y1, band):
    """A grey plate with a yellow band across it and a red zig-zag over both."""
    cv.rect(x0 + 1, y0, x1 - 1, y1, PLATE)
    cv.rect(x0, y0 + 1, x1, y1 - 1, PLATE)
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 1, PLATE_HI)
    mid = (x0 + x1) // 2
    cv.rect(mid - band // 2 + 1 - band % 2, y0, mid + band // 2, y1, FUSE_YELLOW)
    # outline with rounded corners
    cv.line(x0 + 1, y0, x1 - 1, y0, PLATE_LO)
    cv.line(x0 + 1, y1, x1 - 1, y1, PLATE_LO)
    cv.line(x0, y0 + 1, x0, y1 - 1, PLATE_LO)
    cv.line(x1, y0 + 1, x1, y1 - 1, PLATE_LO)


def zigzag(cv, x0, x1, ymid, amp, period, colour, thick):
    """A horizontal zig-zag line, `thick` pixels high."""
    pts = []
    x = x0
    k = 0
    while x <= x1:
        pts.append((x, ymid - amp if k % 2 == 0 else ymid + amp))
        x += period // 2
        k += 1
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        for t in range(thick):
            cv.line(xa, ya + t, xb, yb + t, colour)


# ---------------------------------------------------------------- the images
def open_file(letter, fill, dark):
    cv = Canvas(32, 32)
    # folder back with its tab
    cv.rect(2, 6, 11, 9, FOLDER_BACK)
    cv.rect(2, 8, 27, 27, FOLDER_BACK)
    cv.frame(2, 8, 27, 27, FOLDER_LO)
    cv.line(2, 6, 10, 6, FOLDER_LO)
    cv.line(2, 6, 2, 8, FOLDER_LO)
    cv.line(11, 7, 12, 8, FOLDER_LO)
    # a sheet of data sticking out
    cv.rect(7, 3, 24, 20, WHITE)
    cv.frame(7, 3, 24, 20, PAPER_LINE)
    for y in (6, 9, 12):
        cv.line(10, y, 21, y, PAPER_LINE)
    # the front flap, tilted open
    flap = Canvas(32, 32)
    flap.poly([(6, 14), (31, 14), (27, 28), (2, 28)], FOLDER)
    cv.paste(flap, outline=FOLDER_LO)
    cv.line(6, 15, 29, 15, FOLDER_HI)
    badge(cv, 18, 18, 13, letter, fill, dark)
    return cv


def read_memory(letter, fill, dark):
    cv = Canvas(32, 32)
    chip(cv, 3, 13, 28, 31, pins=4)
    badge(cv, 10, 17, 12, letter, fill, dark)
    arrow(cv, 15, 0, 12, True, READ, READ_LO, head=6, shaft=3)
    return cv


def fuse_icon(up):
    cv = Canvas(32, 32)
    fuse_plate(cv, 2, 15, 29, 30, band=6)
    zigzag(cv, 4, 28, 22, 3, 6, FUSE_RED, 2)
    if up:
        arrow(cv, 15, 0, 13, True, READ, READ_LO)
    else:
        arrow(cv, 15, 0, 13, False, WRITE, WRITE_LO)
    return cv


def program_chip():
    cv = Canvas(32, 32)
    chip(cv, 3, 13, 28, 31, pins=4)
    # a lightning flash on the chip: the code burnt into it
    bolt = Canvas(32, 32)
    bolt.poly([(17, 16), (12, 23.5), (15.5, 23.5), (13, 30), (20, 21.5), (16.5, 21.5), (19.5, 16)],
              FUSE_YELLOW)
    cv.paste(bolt)
    arrow(cv, 15, 0, 13, False, WRITE, WRITE_LO)
    return cv


def exit_icon():
    cv = Canvas(32, 32)
    # door frame and the dark doorway
    cv.rect(5, 2, 20, 30, WOOD_LO)
    cv.rect(7, 4, 18, 30, DOORWAY)
    # the door swung open towards us, hinged on the left
    door = Canvas(32, 32)
    door.poly([(7, 4), (14, 7), (14, 31), (7, 31)], WOOD)
    cv.paste(door)
    cv.line(13, 7, 13, 30, WOOD_LO)
    cv.rect(11, 18, 12, 19, KNOB)
    # the way out
    out = Canvas(32, 32)
    out.poly([(15, 13), (23, 13), (23, 8.5), (31, 16.5), (23, 24.5), (23, 20), (15, 20)], READ)
    cv.paste(out, outline=READ_LO)
    return cv


def frame_icon():
    cv = Canvas(32, 32)
    # a USB plug on a cable into a chip: the programmer and its target
    cv.rect(11, 0, 20, 5, METAL)
    cv.frame(11, 0, 20, 5, PIN_LO)
    cv.rect(13, 2, 14, 3, PIN_LO)
    cv.rect(17, 2, 18, 3, PIN_LO)
    cv.rect(9, 6, 22, 11, USB)
    cv.frame(9, 6, 22, 11, USB_LO)
    cv.rect(14, 12, 17, 14, USB_LO)
    chip(cv, 2, 15, 29, 31, pins=4)
    cv.rect(8, 25, 9, 26, METAL)  # pin-1 mark
    return cv


# A 12-pixel round option button, drawn pixel by pixel: a computed circle this
# small comes out lumpy. O ring, a soft edge, s inner shade, W face, D/d dot.
OPTION_ROWS = [
    "...aOOOOa...",
    ".aOOssssOOa.",
    ".OssWWWWWWO.",
    "aOsWWWWWWWOa",
    "OsWWWWWWWWWO",
    "OsWWWWWWWWWO",
    "OWWWWWWWWWWO",
    "OWWWWWWWWWWO",
    "aOWWWWWWWWOa",
    ".OWWWWWWWWO.",
    ".aOOWWWWOOa.",
    "...aOOOOa...",
]
OPTION_DOT = [".dDDd.", "dDDDDd", "DDDDDD", "DDDDDD", "dDDDDd", ".dDDd."]
OPTION_COLOURS = {"O": "#6E6E6E", "a": "#B4B4B4", "s": "#E2E2E2", "W": WHITE, "D": "#1E1E1E",
                  "d": "#6A6A6A"}


def option(selected):
    cv = Canvas(16, 16)
    for key, colour in OPTION_COLOURS.items():
        cv.glyph(2, 2, [row.replace(key, "#") for row in OPTION_ROWS], colour)
        if selected:
            cv.glyph(5, 5, [row.replace(key, "#") for row in OPTION_DOT], colour)
    return cv


def fuse_tree():
    cv = Canvas(16, 16)
    fuse_plate(cv, 0, 3, 15, 12, band=4)
    zigzag(cv, 1, 14, 7, 2, 4, FUSE_RED, 2)
    return cv


IMAGES = [
    ("Self_USBASPFrm_XPM", frame_icon),
    ("USBASPFrm_WxTBOpenFLASH_XPM", lambda: open_file("F", FLASH, FLASH_LO)),
    ("USBASPFrm_WxTBOpenEEPROM_XPM", lambda: open_file("E", EEPROM, EEPROM_LO)),
    ("USBASPFrm_WxTBReadFuse_XPM", lambda: fuse_icon(up=True)),
    ("USBASPFrm_WxTBWriteFuse_XPM", lambda: fuse_icon(up=False)),
    ("USBASPFrm_WxTBReadFLASH_XPM", lambda: read_memory("F", FLASH, FLASH_LO)),
    ("USBASPFrm_WxTBReadEEPROM_XPM", lambda: read_memory("E", EEPROM, EEPROM_LO)),
    ("USBASPFrm_WxTBPrograming_XPM", program_chip),
    ("USBASPFrm_WxTBExit_XPM", exit_icon),
    ("Option_NotSelect", lambda: option(False)),
    ("Option_Select", lambda: option(True)),
    ("Fuse", fuse_tree),
]

# ---------------------------------------------------------------- output
XPM_CHARS = " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"


def to_xpm(name, cv):
    colours = cv.colours()
    # transparent first, as the blank character
    colours.sort(key=lambda c: (c is not None))
    if None not in colours:
        chars = XPM_CHARS[1:]
    else:
        chars = XPM_CHARS
    key = {c: chars[i] for i, c in enumerate(colours)}
    lines = ["/* XPM */",
             "/* Drawn by tools/images/draw_images.py: change the script, not this file. */",
             "static const char* %s[] = {" % name,
             '"%d %d %d 1",' % (cv.w, cv.h, len(colours))]
    for c in colours:
        lines.append('"%s c %s",' % (key[c], "None" if c is None else c))
    rows = ['"%s"' % "".join(key[c] for c in row) for row in cv.px]
    lines.append(",\n".join(rows))
    lines.append("};")
    return "\n".join(lines) + "\n"


def rgba(colour):
    if colour is None:
        return (0, 0, 0, 0)
    return (int(colour[1:3], 16), int(colour[3:5], 16), int(colour[5:7], 16), 255)


def png_bytes(pixels):
    """pixels: rows of RGBA tuples."""
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    return png


def write_png(path, pixels):
    with open(path, "wb") as f:
        f.write(png_bytes(pixels))


def scaled(cv, factor):
    return [[rgba(cv.px[y // factor][x // factor]) for x in range(cv.w * factor)]
            for y in range(cv.h * factor)]


def contact_sheet(path, images):
    """Each image 8x enlarged over a checkerboard, then a row at real size on toolbar grey."""
    cell, pad = 32 * 8, 8
    cols = 4
    rows = (len(images) + cols - 1) // cols
    width = cols * (cell + pad) + pad
    height = rows * (cell + pad) + pad + 32 + 2 * pad
    sheet = [[(235, 235, 235, 255)] * width for _ in range(height)]
    for n, (_, cv) in enumerate(images):
        f = cell // cv.w
        ox = pad + (n % cols) * (cell + pad)
        oy = pad + (n // cols) * (cell + pad)
        for y in range(cell):
            for x in range(cell):
                c = cv.px[y // f][x // f]
                if c is None:
                    sheet[oy + y][ox + x] = (200, 200, 200, 255) if (x // 16 + y // 16) % 2 else (
                        250, 250, 250, 255)
                else:
                    sheet[oy + y][ox + x] = rgba(c)
    oy = rows * (cell + pad) + pad
    for y in range(oy, height):
        sheet[y] = [(214, 210, 202, 255)] * width
    x0 = pad
    for _, cv in images:
        for y in range(cv.h):
            for x in range(cv.w):
                if cv.px[y][x] is not None:
                    sheet[oy + pad + y][x0 + x] = rgba(cv.px[y][x])
        x0 += cv.w + 12
    write_png(path, sheet)


def outputs(drawn):
    """Every file the script produces: path relative to the repository, and its bytes."""
    files = [(os.path.join("frame", "images", name + ".xpm"), to_xpm(name, cv).encode())
             for name, cv in drawn]
    icon = dict(drawn)["Self_USBASPFrm_XPM"]
    for factor in (1, 2):
        files.append((os.path.join("packaging", "icons", "lorvane-%d.png" % (32 * factor)),
                      png_bytes(scaled(icon, factor))))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheet", help="write an enlarged contact sheet PNG here")
    parser.add_argument("--check", action="store_true",
                        help="compare the committed files with the drawing instead of writing")
    args = parser.parse_args()

    drawn = [(name, draw()) for name, draw in IMAGES]
    stale = []
    for rel, data in outputs(drawn):
        path = os.path.join(ROOT, rel)
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(rel)
            except OSError:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if args.check:
        for rel in stale:
            print("out of date:", rel)
        return 1 if stale else 0

    for name, cv in drawn:
        print("%-30s %dx%d %2d colours" % (name, cv.w, cv.h, len(cv.colours())))
    if args.sheet:
        contact_sheet(args.sheet, drawn)
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
