# SPDX-License-Identifier: MIT
"""The window's icon, as task bars and window switchers read it over X (_NET_WM_ICON): the icon theme's
own under the name the program is installed with, where the theme has one; else the drawing built into
the program, in the sizes drawn from packaging/listfill.svg at build time.

Arguments: the program, the folder of the icon's renders (<size>/<name>.png), and the name (the app id)."""

import os
import struct
import sys
import tempfile
import zlib

from harness import Program, check, run, wait_until

THEME_COLOUR = 0xFF2080C0  # ARGB of the theme's stand-in drawing


def write_png(path, size, argb):
    """A square PNG of one colour."""
    a, r, g, b = (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    raw = b"".join(b"\0" + bytes([r, g, b, a]) * size for _ in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def read_png(path):
    """The pixels of an 8-bit RGBA PNG without interlacing, as rsvg-convert writes it, as ARGB values."""
    data = open(path, "rb").read()
    position, chunks = 8, {}
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        chunks.setdefault(kind, b"")
        chunks[kind] += data[position + 8:position + 8 + length]
        position += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    check((depth, colour, interlace) == (8, 6, 0), f"{path} is not 8-bit RGBA without interlacing")
    raw, stride, rows, previous = zlib.decompress(chunks[b"IDAT"]), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, up_left = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                nearest = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - up_left), 2, up_left))[2]
                line[i] = (line[i] + nearest) & 255
        rows.append(line)
        previous = line
    return width, [(p[i + 3] << 24) | (p[i] << 16) | (p[i + 1] << 8) | p[i + 2]
                   for p in rows for i in range(0, stride, 4)]


def window_icons(program):
    """The window's _NET_WM_ICON: {size: [ARGB pixel, ...]} for each square image in it. The program sets it
    once the window is up, so it is waited for, as a task bar hears of it when it comes."""
    atom = program.display.intern_atom("_NET_WM_ICON")
    prop = wait_until(lambda: program.window.get_full_property(atom, program.display.intern_atom("CARDINAL")),
                      10, "the window's _NET_WM_ICON")
    values, icons = list(prop.value), {}
    while values:
        width, height = values[0], values[1]
        check(width == height, f"an icon of {width} x {height}")
        icons[width] = [value & 0xFFFFFFFF for value in values[2:2 + width * height]]
        values = values[2 + width * height:]
    return icons


def icons_of(executable, data_dirs):
    """The window's icons with the icon themes looked for only in `data_dirs`."""
    with tempfile.TemporaryDirectory() as home:
        program = Program(executable, env={"XDG_DATA_DIRS": data_dirs, "HOME": home,
                                           "XDG_DATA_HOME": os.path.join(home, "share")})
        try:
            icons = window_icons(program)
            program.close_and_expect_exit_0()
            return icons
        finally:
            program.kill()


def differs(a, b):
    """The largest difference of one channel between two ARGB pixels."""
    return max(abs(((a >> shift) & 255) - ((b >> shift) & 255)) for shift in (0, 8, 16, 24))


def test(executable, renders, name):
    sizes = sorted(int(name) for name in os.listdir(renders))
    with tempfile.TemporaryDirectory() as nowhere:
        built_in = icons_of(executable, nowhere)
    check(sorted(built_in) == sizes, f"the built-in icon comes in {sorted(built_in)}, not {sizes}")
    for size in sizes:
        width, pixels = read_png(os.path.join(renders, str(size), name + ".png"))
        worst = max(differs(a, b) for a, b in zip(built_in[size], pixels))
        check(worst <= 1, f"the built-in {size} px icon differs from the drawing's render by up to {worst}")

    with tempfile.TemporaryDirectory() as data:
        theme = os.path.join(data, "icons", "hicolor")
        os.makedirs(os.path.join(theme, "32x32", "apps"))
        with open(os.path.join(theme, "index.theme"), "w") as index:
            index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
                        "[32x32/apps]\nSize=32\nContext=Applications\nType=Threshold\n")
        write_png(os.path.join(theme, "32x32", "apps", name + ".png"), 32, THEME_COLOUR)
        themed = icons_of(executable, data)
    check(32 in themed and set(themed[32]) == {THEME_COLOUR},
          f"the theme's icon is not the window's: it has the sizes {sorted(themed)}")


run(lambda executable: test(executable, sys.argv[2], sys.argv[3]))
