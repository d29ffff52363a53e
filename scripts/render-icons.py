#!/usr/bin/env python3
"""Renders the PNG sizes of the desktop icon from app/installation/icons/tabulon.svg, a drawing
of filled rectangles only (the grid of images/tvq.ico), with exact area coverage per pixel:
    scripts/render-icons.py        writes app/installation/icons/tabulon-SIZE.png
"""
import pathlib
import struct
import xml.etree.ElementTree as ET
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
folder = pathlib.Path(__file__).resolve().parent.parent / "app/installation/icons"
svg = ET.parse(folder / "tabulon.svg").getroot()
view = float(svg.get("width"))


def rectangles(node, fill=None):
    fill = node.get("fill", fill)
    if node.tag.endswith("rect"):
        yield tuple(float(node.get(k)) for k in ("x", "y", "width", "height")), fill
    for child in node:
        yield from rectangles(child, fill)


def rgb(text):
    return tuple(int(text[i : i + 2], 16) for i in (1, 3, 5))


def render(size):
    scale = size / view
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]
    for (x, y, w, h), fill in rectangles(svg):
        colour = rgb(fill)
        x0, y0, x1, y1 = x * scale, y * scale, (x + w) * scale, (y + h) * scale
        for py in range(int(y0), min(size, int(y1) + 1)):
            for px in range(int(x0), min(size, int(x1) + 1)):
                cover = max(0, min(px + 1, x1) - max(px, x0)) * max(0, min(py + 1, y1) - max(py, y0))
                if cover <= 0:
                    continue
                r, g, b, a = pixels[py][px]  # premultiplied, source over
                pixels[py][px] = tuple(c * cover + o * (1 - cover) for c, o in zip((*colour, 255), (r, g, b, a)))
    rows = b""
    for row in pixels:
        rows += b"\0" + b"".join(
            bytes((round(r * 255 / a), round(g * 255 / a), round(b * 255 / a), round(a))) if a else b"\0\0\0\0"
            for r, g, b, a in row)
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


for size in SIZES:
    (folder / f"tabulon-{size}.png").write_bytes(render(size))
