#!/usr/bin/env python3
"""The seed corpus of the skin fuzz target, and a look inside any of its inputs.

  make_corpus.py                     writes the seeds into corpus/ beside this script
  make_corpus.py unpack INPUT FOLDER writes one input's skin.xml and bitmaps into FOLDER and
                                     prints its host bytes

Each input is laid out as skin_fuzz.cpp reads it: four host bytes, skin.xml, then the bitmaps
a.bmp to d.bmp, the sections split at "\\n#bmp\\n". Run it again after changing a seed; the
crashers kept in corpus/ under other names are left alone. An unpacked input is a skin folder:
put it at <data folder>/Vantrel/TM1/Skins/skin and open the plug-in's editor on it (for example
with tm1-render --snapshot and XDG_DATA_DIRS=<data folder>).
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SEPARATOR = b"\n#bmp\n"

# Host byte 0: bits 0-3 program, 16 user changes, 32 click, 64 second open, 128 in place.
USER, CLICK, REOPEN, IN_PLACE = 16, 32, 64, 128


def info_header(w, h, bpp, compression=0, image_size=0, colours=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, w, h, 1, bpp, compression, image_size, 2835, 2835,
                       colours, 0)


def bmp(header, palette, pixels):
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + palette + pixels


def pad(row):
    return row + b"\0" * (-len(row) % 4)


def palette_of(colours):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in colours)


def rgb24(w, h, colour):
    rows = b"".join(pad(b"".join(bytes(colour(x, y)[::-1]) for x in range(w)))
                    for y in reversed(range(h)))
    return bmp(info_header(w, h, 24), b"", rows)


def rgb32(w, h, colour):
    rows = b"".join(b"".join(bytes(colour(x, y)[::-1]) + b"\0" for x in range(w))
                    for y in reversed(range(h)))
    return bmp(info_header(w, h, 32), b"", rows)


def bitfields16(w, h, colour):
    # 5-6-5 masks after the info header.
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    def word(c):
        r, g, b = c
        return struct.pack("<H", ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
    rows = b"".join(pad(b"".join(word(colour(x, y)) for x in range(w))) for y in reversed(range(h)))
    return bmp(info_header(w, h, 16, compression=3), masks, rows)


def indexed(w, h, bpp, colours, index, top_down=False):
    per_byte = 8 // bpp
    rows = []
    for y in (range(h) if top_down else reversed(range(h))):
        row = bytearray()
        for x0 in range(0, w, per_byte):
            byte = 0
            for k in range(per_byte):
                x = x0 + k
                value = index(x, y) if x < w else 0
                byte |= value << (8 - bpp * (k + 1))
            row.append(byte)
        rows.append(pad(bytes(row)))
    return bmp(info_header(w, -h if top_down else h, bpp, colours=len(colours)),
               palette_of(colours), b"".join(rows))


def core_header_8bit(w, h, colours, index):
    header = struct.pack("<IHHHH", 12, w, h, 1, 8)
    palette = b"".join(bytes((b, g, r)) for r, g, b in colours)
    rows = b"".join(pad(bytes(index(x, y) for x in range(w))) for y in reversed(range(h)))
    return bmp(header, palette, rows)


def rle8(w, h, colours, runs):
    """runs(y) gives [(count, index)] for the row y (bottom row first in the file)."""
    data = bytearray()
    for y in reversed(range(h)):
        for count, value in runs(y):
            while count > 0:
                n = min(count, 255)
                data += bytes((n, value))
                count -= n
        data += b"\0\0"
    data[-2:] = b"\0\1"
    return bmp(info_header(w, h, 8, compression=1, image_size=len(data), colours=len(colours)),
               palette_of(colours), bytes(data))


def rle4(w, h, colours, runs):
    data = bytearray()
    for y in reversed(range(h)):
        for count, a, b in runs(y):
            while count > 0:
                n = min(count, 254)
                data += bytes((n, (a << 4) | b))
                count -= n
        data += b"\0\0"
    data[-2:] = b"\0\1"
    return bmp(info_header(w, h, 4, compression=2, image_size=len(data), colours=len(colours)),
               palette_of(colours), bytes(data))


GREEN = (0, 255, 0)
GREYS = [(16 * k, 16 * k, 20 + 14 * k) for k in range(16)]


def background(w=200, h=120):
    # Bands of grey, compressed: a small file for a whole window.
    return rle8(w, h, GREYS, lambda y: [(w // 2, (y // 8) % 16), (w - w // 2, (y // 8 + 3) % 16)])


def strip(frame, frames):
    # A knob strip of frames of frame x frame, green outside a square face.
    def colour(x, y):
        k, yy = divmod(y, frame)
        if x < 2 or yy < 2 or x >= frame - 2 or yy >= frame - 2:
            return GREEN
        return (40 + 200 * k // frames, 60, 90)
    return bitfields16(frame, frame * frames, colour)


def two_frames(w, h):
    return indexed(w, 2 * h, 4, [(70, 40, 40), (60, 200, 90), (200, 200, 200)] + GREYS[3:],
                   lambda x, y: 2 if x in (0, w - 1) else (1 if y >= h else 0))


def seed(name, skin, bitmaps=(), head=(0, 0, 0, 0)):
    data = bytes(head) + skin.encode()
    for b in bitmaps:
        data += SEPARATOR + b
    with open(os.path.join(HERE, "corpus", name), "wb") as f:
        f.write(data)


def gui(*elements):
    return "<GUI>" + "".join(elements) + "</GUI>"


STYLE = ' fontcolor="E0E0E0" backcolor="202030" framecolor="606080" shadowcolor="0x000000"'
MENU = '<list><entry>one</entry><entry>two</entry><entry>three</entry></list>'


def main():
    os.makedirs(os.path.join(HERE, "corpus"), exist_ok=True)

    # One of every element of the skin vocabulary, on bitmaps of several depths.
    seed("every_element", gui(
        '<background filename="a.bmp"/>',
        "<CONSTANTS>P_PATTERN = 0, P_MIX, P_SWING, P_UNIT, P_SNAP, P_DRY, P_WET, P_TRANSPORT\n"
        "ROW = 10, STEP = ROW * 2 + 1</CONSTANTS>",
        '<BRK/><let lockids="0"/>',
        '<slider x="10" y="ROW" len="80" id="P_MIX" bitmap_handle="b.bmp" default="0.25" finestep="4"/>',
        '<slider x="10" y="ROW + STEP" len="80" id="P_DRY" fillstart="1" centered="1" '
        'bitmap_bk="b.bmp" bitmap_handle="b.bmp" style="9"/>',
        '<slider x="100" y="ROW" len="60" id="P_WET" style="2|8" bitmap_handle="b.bmp"/>',
        '<knob x="120" y="ROW" w="12" h="12" id="P_SWING" bitmap_bk="c.bmp" bitmap_handle="b.bmp" '
        'transparent="yes" finestep="2"/>',
        '<knob x="140" y="ROW" w="12" h="12" id="P_SWING" stackbmp="Y" bitmap_handle="c.bmp"/>',
        '<onoff x="160" y="ROW" id="P_TRANSPORT" bitmap_handle="d.bmp" default="1"/>',
        '<vswitch x="10" y="60" id="P_UNIT" entries="3" bitmap_handle="c.bmp"/>',
        '<hswitch x="30" y="60" id="P_SNAP" entries="4" bitmap_handle="c.bmp"/>',
        '<kick x="50" y="60" id="2052" bitmap_handle="d.bmp" transparent="no"/>',
        '<autodisp x="70" y="60" w="40" h="12" id="100" link="P_MIX" font="2" halign="1"' + STYLE + "/>",
        '<DispVMouse x="120" y="60" w="40" h="12" id="101" param="P_DRY" mmul="3" mdiv="100"'
        ' txtface="3"' + STYLE + "/>",
        '<display x="10" y="80" w="60" h="12" id="102" text="Tidemill1" transparent=""/>',
        '<anydisp x="80" y="80" w="60" h="12" style="4" font="7"' + STYLE + "/>",
        '<optionmenu x="150" y="80" w="40" h="12" id="P_SNAP">' + MENU + "</optionmenu>",
        '<optionmenu x="150" y="95" w="40" h="12" id="2100"/>',
        '<skinselector x="10" y="95" w="60" h="12"' + STYLE + "/>",
        '<vumeter x="190" y="10" id="2058" leds="8" style="2" bitmap_off="b.bmp" bitmap_on="c.bmp"/>',
        '<update src="P_MIX" dst="102"/>',
        '<wizard x="80" y="95" w="60" h="12" source="missing_wizard.xml"/>',
        '<about x="0" y="0" w="10" h="10" bitmap_pop="c.bmp"/>',
        '<envdisp x="0" y="30" w="576" h="20" id="4096"/>',
    ), [background(), rgb24(6, 8, lambda x, y: (180, 60, 60)), strip(12, 4), two_frames(10, 6)],
        head=(USER | CLICK | 3, 77, 3, 4))

    # The pattern editor: lane views, the pattern controls and the meters, changed by the user.
    meters = "".join('<vumeter x="%d" y="0" id="%d" leds="4" style="2" bitmap_off="b.bmp" '
                     'bitmap_on="b.bmp"/>' % (100 + 6 * k, 2058 + k) for k in range(6))
    seed("pattern_editor", gui(
        '<background filename="a.bmp"/>',
        '<envdisp x="0" y="0" w="100" h="41" id="4096"/>',
        '<envdisp x="0" y="42" w="576" h="21" id="4097"/><envdisp x="0" y="64" w="576" h="21" id="4098"/>',
        meters,
        '<hswitch x="0" y="90" id="2067" entries="16" bitmap_handle="c.bmp"/>',
        '<hswitch x="0" y="100" id="2068" entries="16" bitmap_handle="c.bmp"/>',
        '<hswitch x="0" y="110" id="2069" entries="16" bitmap_handle="c.bmp"/>',
        '<onoff x="100" y="90" id="2064" bitmap_handle="d.bmp"/>',
        '<onoff x="112" y="90" id="2070" bitmap_handle="d.bmp"/>',
        '<onoff x="124" y="90" id="2050" bitmap_handle="d.bmp"/>',
        '<kick x="136" y="90" id="2052" bitmap_handle="d.bmp"/>',
        '<kick x="148" y="90" id="2053" bitmap_handle="d.bmp"/>',
        '<kick x="160" y="90" id="2071" bitmap_handle="d.bmp"/>',
        '<display x="100" y="105" w="20" h="10" id="2065"/><display x="125" y="105" w="20" h="10" id="2066"/>',
        '<optionmenu x="150" y="105" w="20" h="10" id="2049"><list><entry>1</entry><entry>2</entry>'
        "<entry>3</entry><entry>4</entry></list></optionmenu>",
        '<optionmenu x="172" y="105" w="20" h="10" id="2051"><list><entry>0</entry><entry>1</entry>'
        "<entry>2</entry></list></optionmenu>",
        '<optionmenu x="150" y="0" w="40" h="10" id="2055"><list>' +
        "".join("<entry>%s</entry>" % n for n in ("copy", "paste", "invert", "hold", "smooth",
                                                    "rotate", "rotate", "reverse", "shuffle",
                                                    "steps", "decays", "glides", "normalise")) +
        "</list></optionmenu>",
        '<vswitch x="180" y="90" id="2048" entries="4" bitmap_handle="d.bmp"/>',
    ), [background(200, 120), rgb32(3, 4, lambda x, y: (60, 240, 80)),
        rle4(16, 16 * 4, [(40, 40, 56), (250, 200, 60)] + GREYS[2:],
             lambda y: [(8, 0, 1), (8, 1, 0)] if (y // 4) % 2 else [(16, 0, 0)]),
        two_frames(8, 5)],
        head=(USER | 5, 200, 10, 5))

    # Elements that fail: missing and unevaluable attributes, bad links and ids, divisions by
    # zero, a fifth about box, too long values, and a control before the background.
    seed("element_errors", gui(
        '<knob x="1" y="1" w="5" h="5" id="1" bitmap_handle="b.bmp"/>',
        '<background filename="a.bmp"/>',
        '<slider x="1" y="1" id="1" bitmap_handle="b.bmp"/>',
        '<slider x="1" y="1" len="(1" id="1" bitmap_handle="b.bmp"/>',
        '<slider x="1" y="1" len="10" id="1" style="*" bitmap_handle="b.bmp"/>',
        '<knob x="1" y="1" w="5" h="0" id="1" stackbmp="1" bitmap_handle="b.bmp"/>',
        '<knob x="1" y="1" w="5" h="5" id="1" stackbmp="1"/>',
        '<vswitch x="1" y="1" id="3" entries="0" bitmap_handle="b.bmp"/>',
        '<hswitch x="1" y="1" id="3" entries="-2" bitmap_handle="b.bmp"/>',
        '<onoff x="1" y="1" id="-1" bitmap_handle="b.bmp"/>',
        '<autodisp x="1" y="1" w="5" h="5" id="9" link="8"/>',
        '<autodisp x="1" y="1" w="5" h="5" id="9" link="7" fontcolor="zz" backcolor="0x" font="99"/>',
        '<DispVMouse x="1" y="1" w="5" h="5" id="9" param="99" mmul="0" mdiv="9000"/>',
        '<display x="1" y="1" w="5" h="5" id="9" text="' + "t" * 200 + '"/>',
        '<display x="1" y="1" w="5" h="5" id="1e300" default="1/0"/>',
        '<vumeter x="1" y="1" id="2058" leds="0" style="2" bitmap_off="none.bmp" bitmap_on="none.bmp"/>',
        '<optionmenu x="1" y="1" w="5" h="5" id="2"><other/><list><entry/><entry>e</entry></list></optionmenu>',
        '<envdisp x="0" y="0" w="5" h="5" id="4099"/><envdisp x="0" y="0" w="5" h="-5" id="4096"/>',
        "".join('<about x="1" y="1" w="5" h="5" bitmap_pop="b.bmp"/>' for _ in range(5)),
        '<kick x="1" y="1" id="2052"/><update src="1"/><let lockids="?"/>',
        '<background/><unknown a="b"/>',
    ), [background(64, 32), indexed(9, 3, 1, [(0, 0, 0), (255, 255, 255)], lambda x, y: (x + y) % 2)])

    # Constants: bare names, assignments, errors, redefinitions inside attributes, and the lock
    # switch toggled and left on for a second open.
    seed("constants_and_lock", gui(
        '<background filename="a.bmp"/>',
        "<CONSTANTS>A = 2.5, B\r\nC,, D = A * (B + 1)\n\n 3 +, E, F = -E / 0\t,G</CONSTANTS>",
        "<CONSTANTS>" + "N" * 130 + ", M = " + "1+" * 140 + "1</CONSTANTS>",
        '<let/><knob x="W = 10" y="W + A" w="W" h="W" id="P = 1" bitmap_bk="b.bmp"/>',
        '<let/><let/><slider x="W" y="E" len="C * 9" id="P + 1" bitmap_handle="b.bmp"/>',
        '<let lockids="2"/><onoff x="0" y="0" id="G - 6" bitmap_handle="b.bmp"/>',
        '<update src="P" dst="P + 1"/><update src="1" dst="1"/>',
    ), [core_header_8bit(48, 24, GREYS, lambda x, y: (x // 3) % 16),
        indexed(6, 6, 8, GREYS, lambda x, y: x + y, top_down=True)],
        head=(REOPEN | IN_PLACE | 7, 13, 0, 0))

    # About boxes opened by a click: the first is the effect's own, the others splash screens.
    seed("about_boxes", gui(
        '<background filename="a.bmp"/>',
        '<about x="0" y="0" w="40" h="40" bitmap_pop="b.bmp"/>',
        '<about x="40" y="0" w="40" h="40" bitmap_pop="c.bmp"/>',
        '<about x="0" y="40" w="40" h="40" bitmap_pop="missing.bmp"/>',
        '<anydisp x="0" y="90" w="80" h="12"/>',
    ), [background(96, 104), rgb24(30, 20, lambda x, y: (20, 60 + x, 90)),
        indexed(60, 60, 4, GREYS, lambda x, y: (x // 4) % 16)],
        head=(CLICK, 1, 2, 2))

    # Wizard menus whose files are missing or lie outside the wizards' folder.
    seed("wizards", gui(
        '<background filename="a.bmp"/>',
        '<wizard x="0" y="0" w="40" h="12" source="missing.xml"/>',
        '<wizard x="0" y="14" w="40" h="12" source="../etc/passwd"/>',
        '<wizard x="0" y="28" w="40" h="12" source="/etc/passwd"/>',
        '<wizard x="0" y="42" w="40" h="12"/>',
        '<wizard x="0" y="56" w="40" h="12" source=""/>',
        '<wizard x="0" y="70" w="40" h="12" source="a"/><wizard x="0" y="84" w="40" h="12" source="b"/>',
    ), [background(64, 100)], head=(USER, 9, 0, 0))

    # Bitmaps of each kind as the background, with a control on each.
    kinds = {
        "bitmap_1bit": indexed(40, 20, 1, [(0, 0, 0), (0, 255, 0)], lambda x, y: (x // 4 + y // 4) % 2),
        "bitmap_4bit": indexed(40, 20, 4, GREYS, lambda x, y: x % 16),
        "bitmap_8bit_top_down": indexed(40, 20, 8, GREYS, lambda x, y: y % 16, top_down=True),
        "bitmap_16bit": bitfields16(40, 20, lambda x, y: (8 * x % 256, 12 * y % 256, 200)),
        "bitmap_24bit": rgb24(40, 20, lambda x, y: (x * 6, y * 12, 100)),
        "bitmap_32bit": rgb32(40, 20, lambda x, y: (100, x * 6, y * 12)),
        "bitmap_rle4": rle4(40, 20, GREYS, lambda y: [(20, y % 16, 0), (20, 1, 2)]),
        "bitmap_rle8": background(40, 20),
        "bitmap_truncated": rgb24(40, 20, lambda x, y: (1, 2, 3))[:200],
        "bitmap_rle8_cut_short": background(700, 300)[:400],
        "bitmap_not_bmp": b"GIF89a\0\0",
    }
    for name, picture in kinds.items():
        seed(name, gui('<background filename="a.bmp"/>',
                       '<knob x="5" y="5" w="20" h="10" id="1" stackbmp="y" bitmap_handle="a.bmp"/>',
                       '<onoff x="0" y="0" id="7" bitmap_handle="a.bmp"/>'),
             [picture], head=(CLICK, 0, 2, 2))

    # Documents that give no editor, or an editor without a frame.
    seed("not_gui", "<SKIN><background filename=\"a.bmp\"/></SKIN>", [background(16, 16)])
    seed("not_well_formed", "<GUI><background filename=\"a.bmp\"></GUI>")
    seed("empty", "")
    seed("no_background", gui('<knob x="0" y="0" w="5" h="5" id="1"/>',
                              '<envdisp x="0" y="0" w="5" h="5" id="4096"/>'),
         head=(USER | CLICK, 0, 0, 0))
    seed("names_outside_the_skin", gui('<background filename="../a.bmp"/>',
                                       '<background filename="/etc/hostname"/>',
                                       '<onoff x="0" y="0" id="1" bitmap_handle="..\\a.bmp"/>'),
         [background(16, 16)])


FILES = ["skin.xml", "a.bmp", "b.bmp", "c.bmp", "d.bmp"]


def unpack(path, folder):
    with open(path, "rb") as f:
        data = f.read()
    head, rest = data[:4], data[4:]
    sections = rest.split(SEPARATOR, len(FILES) - 1)
    os.makedirs(folder, exist_ok=True)
    for name, section in zip(FILES, sections):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(section)
    print("host bytes:", " ".join("%d" % b for b in head.ljust(4, b"\0")))
    print("files:", " ".join(FILES[:len(sections)]))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "unpack":
        unpack(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 1:
        main()
    else:
        sys.exit(__doc__)
