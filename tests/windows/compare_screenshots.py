#!/usr/bin/env python3
"""Compares the Windows program's client area with the Linux program's in structure: everything
the program draws itself (the panels with their rulers, scales and labels, the frame) pixel by
pixel, and a native control drawn at each of the layout's control rectangles (the controls are
the systems' own, so their pixels differ). Usage: compare_screenshots.py LAYOUT.cpp WINDOWS.bmp
LINUX.png [DIFF.png]. Prints the figures; exit status 1 when the structure differs."""
import re
import sys

from PIL import Image, ImageChops


def control_rects(layout_source):
    """The (left, top, right, bottom) of every control in the layout table's source."""
    rects = []
    # The text is a literal or a translated one: translate("context", "text").
    text = r'(?:"[^"]*"|\w+\(\s*"[^"]*",\s*"[^"]*"\s*\))'
    pattern = re.compile(
        r'\{IDC_\w+,\s*ControlKind::\w+,\s*' + text + r',\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\}')
    for x, y, w, h in pattern.findall(open(layout_source, encoding="utf-8").read()):
        x, y, w, h = int(x), int(y), int(w), int(h)
        rects.append((x, y, x + w, y + h))
    return rects


def main():
    rects = control_rects(sys.argv[1])
    windows = Image.open(sys.argv[2]).convert("RGB")
    linux = Image.open(sys.argv[3]).convert("RGB")
    if windows.size != linux.size:
        print(f"  sizes differ: {windows.size} and {linux.size}")
        return 1
    width, height = windows.size
    diff = ImageChops.difference(windows, linux).convert("L").point(lambda v: 255 if v else 0)
    if len(sys.argv) > 4:
        diff.save(sys.argv[4])
    inside = Image.new("L", windows.size, 0)
    for rect in rects:
        inside.paste(255, rect)
    pixels = list(zip(diff.getdata(), inside.getdata()))
    outside_total = sum(1 for _, i in pixels if not i)
    outside_differing = sum(1 for d, i in pixels if d and not i)
    print(f"  drawn by the program: {outside_total - outside_differing} of {outside_total} "
          f"pixels identical")
    failed = outside_differing > 0
    # Each control shows something of its own: a frame and a face, not one flat colour.
    flat = [r for r in rects if len(set(windows.crop(r).getdata())) < 2]
    print(f"  native controls: {len(rects) - len(flat)} of {len(rects)} drawn at the layout's places")
    if not rects or flat:
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
