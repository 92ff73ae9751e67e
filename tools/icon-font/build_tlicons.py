#!/usr/bin/python3
"""Builds resources/fonts/TlIcons.ttf, the program's own icon font.

The eight status glyphs of the title bar (the Cantabile, MIDI and TL Connect links) are
copied from the Material Icons font that Debian ships in fonts-material-design-icons-iconfont
(Apache License 2.0, see resources/fonts/LICENSE-MaterialIcons.txt). Each icon is found by its
Material name, the ligature that the source font maps to the glyph, so the mapping below stays
readable and does not depend on the source font's private code points.

Developer tools, not needed to build Tavrine (the built font is committed):
    apt-get install python3-fonttools fonts-material-design-icons-iconfont
    /usr/bin/python3 tools/icon-font/build_tlicons.py [--source FONT] [--output FILE]

The output is the same byte for byte on every run with the same source font and fontTools.
"""

import argparse
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

FAMILY = "TlIcons"
DEFAULT_SOURCE = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_OUTPUT = os.path.join(ROOT, "resources", "fonts", "TlIcons.ttf")

# Code point → (Material icon name, what the glyph means in Tavrine).
# Each link keeps one picture in all its states, so the musician tells the links apart by shape
# and the state by the variant: a cloud for the Cantabile host (filled with a tick when
# connected, hollow while connecting, struck through when off), a keyboard for MIDI (struck
# through when no interface is connected), the Wi-Fi fan for TL Connect, the prompters of a
# band talking over the local network (full, two bars while connecting, struck through).
GLYPHS = {
    0xE800: ("cloud_done", "Cantabile connected"),
    0xE801: ("cloud_queue", "Cantabile connecting"),
    0xE802: ("cloud_off", "Cantabile off"),
    0xE803: ("piano", "MIDI connected"),
    0xE804: ("piano_off", "MIDI not connected"),
    0xE805: ("wifi", "TL Connect connected"),
    0xE806: ("wifi_2_bar", "TL Connect connecting"),
    0xE807: ("wifi_off", "TL Connect off"),
}

# A fixed date (2024-01-01) instead of the build time, so that rebuilding changes no byte.
FIXED_TIMESTAMP = 3786825600  # seconds since 1904-01-01, the epoch of the 'head' table


def ligature_glyphs(font):
    """Maps each icon name of the source font (its ligature text) to the glyph drawn for it."""
    to_char = {}
    for code, glyph in font.getBestCmap().items():
        to_char.setdefault(glyph, chr(code))
    names = {}
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for subtable in lookup.SubTable:
            if lookup.LookupType == 7:  # extension: the real subtable is inside
                subtable = subtable.ExtSubTable
            if not hasattr(subtable, "ligatures"):
                continue
            for first, ligatures in subtable.ligatures.items():
                for ligature in ligatures:
                    parts = [first] + list(ligature.Component)
                    if all(part in to_char for part in parts):
                        names.setdefault("".join(to_char[part] for part in parts), ligature.LigGlyph)
    return names


def build(source_path, output_path):
    source = TTFont(source_path)
    by_name = ligature_glyphs(source)
    missing = [name for name, _ in GLYPHS.values() if name not in by_name]
    if missing:
        sys.exit("build_tlicons: %s has no icon named %s" % (source_path, ", ".join(missing)))

    units_per_em = source["head"].unitsPerEm
    source_glyphs = source.getGlyphSet()
    glyph_order = [".notdef", "space"]
    cmap = {0x20: "space"}
    glyphs = {}
    metrics = {}

    # .notdef: an empty box, as the font rules ask for.
    pen = TTGlyphPen(None)
    margin, width = units_per_em // 8, units_per_em
    for x0, y0, x1, y1 in ((margin, 0, width - margin, units_per_em),
                           (2 * margin, margin, width - 2 * margin, units_per_em - margin)):
        points = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        if x0 != margin:
            points.reverse()  # the inner contour runs the other way: it cuts the hole
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    glyphs[".notdef"] = pen.glyph()
    metrics[".notdef"] = (width, margin)
    glyphs["space"] = TTGlyphPen(None).glyph()
    metrics["space"] = (units_per_em, 0)

    for code, (icon, _meaning) in sorted(GLYPHS.items()):
        name = "uni%04X" % code
        pen = TTGlyphPen(source_glyphs)
        source_glyphs[by_name[icon]].draw(pen)  # decomposes composite glyphs
        glyph = pen.glyph()
        glyph.recalcBounds(None)
        glyph_order.append(name)
        cmap[code] = name
        glyphs[name] = glyph
        advance, _lsb = source["hmtx"][by_name[icon]]
        metrics[name] = (advance, getattr(glyph, "xMin", 0))

    builder = FontBuilder(units_per_em, isTTF=True)
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics(metrics)
    ascent = source["hhea"].ascent
    descent = source["hhea"].descent
    builder.setupHorizontalHeader(ascent=ascent, descent=descent)
    builder.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": FAMILY + "-Regular",
        "fullName": FAMILY + " Regular",
        "psName": FAMILY + "-Regular",
        "version": "Version 1.000",
        "copyright": "Glyphs from Material Icons, Copyright 2018 Google, Inc.",
        "licenseDescription": "Licensed under the Apache License, Version 2.0",
        "licenseInfoURL": "https://www.apache.org/licenses/LICENSE-2.0",
        "description": "Status glyphs of Tavrine: " + "; ".join(
            "U+%04X %s" % (code, meaning) for code, (_icon, meaning) in sorted(GLYPHS.items())),
    })
    builder.setupOS2(sTypoAscender=ascent, sTypoDescender=descent, sTypoLineGap=0,
                     usWinAscent=ascent, usWinDescent=-descent, achVendID="TVRN",
                     fsType=0)
    builder.setupPost()
    builder.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    font = builder.font
    font.recalcTimestamp = False

    os.makedirs(os.path.dirname(output_path), exist_ok=True)
    font.save(output_path)
    print("build_tlicons: wrote %s" % output_path)
    for code, (icon, meaning) in sorted(GLYPHS.items()):
        print("  U+%04X  %-11s %s" % (code, icon, meaning))


def main():
    parser = argparse.ArgumentParser(description="Build the TlIcons status-glyph font.")
    parser.add_argument("--source", default=DEFAULT_SOURCE, help="the Material Icons TTF to copy from")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="where to write TlIcons.ttf")
    args = parser.parse_args()
    if not os.path.isfile(args.source):
        sys.exit("build_tlicons: %s not found (apt-get install fonts-material-design-icons-iconfont)"
                 % args.source)
    build(args.source, args.output)


if __name__ == "__main__":
    main()
