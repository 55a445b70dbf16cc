#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora: small valid inputs from which the
campaigns start. The pictures are made by ImageMagick's convert (installed by
scripts/install-deps) from pixels stated here; the other inputs are written
directly. The corpora are committed; run this (make fuzz-corpus) only to
change them, and commit the result.

Usage: make_corpus.py CORPUS_FOLDER
"""

import pathlib
import random
import struct
import subprocess
import sys
import tempfile

# A 3 x 2 picture with six different colours, so that swapped channels,
# flipped rows and row padding (3 pixels of 3 bytes) all show.
PIXELS_3X2 = [
    (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0x00, 0x00, 0xFF),
    (0x12, 0x34, 0x56), (0xFF, 0xFF, 0xFF), (0x00, 0x00, 0x00),
]
ALPHA_3X2 = [0xFF, 0x80, 0x00, 0x40, 0xFF, 0xC0]


def convert(raw, size, channels, options, output):
    """Runs convert on raw 8-bit samples ("rgb" or "rgba"). An option ending in
    a colon (such as "BMP3:") names the output's coder and prefixes the file."""
    coders = [option for option in options if option.endswith(":")]
    options = [option for option in options if not option.endswith(":")]
    target = "".join(coders) + str(output)
    with tempfile.NamedTemporaryFile(suffix="." + channels) as source:
        source.write(raw)
        source.flush()
        subprocess.run(
            ["convert", "-size", size, "-depth", "8", f"{channels}:{source.name}", "-strip",
             "-define", "png:exclude-chunks=date,time", *options, target],
            check=True)


def rgb(pixels):
    return bytes(sample for pixel in pixels for sample in pixel)


def rgba(pixels, alphas):
    return bytes(sample for pixel, alpha in zip(pixels, alphas) for sample in (*pixel, alpha))


def pictures(folder, extension, variants):
    folder.mkdir(parents=True, exist_ok=True)
    one = rgb([(0x80, 0x40, 0x20)])
    for name, options, with_alpha in variants:
        if with_alpha:
            convert(rgba(PIXELS_3X2, ALPHA_3X2), "3x2", "rgba", options, folder / f"3x2-{name}.{extension}")
        else:
            convert(rgb(PIXELS_3X2), "3x2", "rgb", options, folder / f"3x2-{name}.{extension}")
    convert(one, "1x1", "rgb", variants[0][1], folder / f"1x1-{variants[0][0]}.{extension}")


def gif_two_frames(output):
    """Two 3 x 2 frames a tenth of a second apart, looping forever."""
    with tempfile.NamedTemporaryFile(suffix=".rgb") as first, \
            tempfile.NamedTemporaryFile(suffix=".rgb") as second:
        first.write(rgb(PIXELS_3X2))
        second.write(rgb(reversed(PIXELS_3X2)))
        first.flush()
        second.flush()
        subprocess.run(
            ["convert", "-size", "3x2", "-depth", "8", "-delay", "10", "-loop", "0", f"rgb:{first.name}",
             f"rgb:{second.name}", str(output)],
            check=True)


def tiff_two_pages(output):
    """Two 3 x 2 pages, the second the first's pixels in reverse order."""
    with tempfile.NamedTemporaryFile(suffix=".rgb") as first, \
            tempfile.NamedTemporaryFile(suffix=".rgb") as second:
        first.write(rgb(PIXELS_3X2))
        second.write(rgb(reversed(PIXELS_3X2)))
        first.flush()
        second.flush()
        subprocess.run(
            ["convert", "-size", "3x2", "-depth", "8", f"rgb:{first.name}", f"rgb:{second.name}", "-strip",
             "-compress", "LZW", str(output)],
            check=True)


def utf16(text):
    return text.encode("utf-16-le")


def draw_string(folder):
    """Text first (UTF-16LE), then the header the target reads from the end:
    the bytes below are arbitrary but fixed, so that each seed starts from a
    different format, size and rectangle."""
    folder.mkdir(parents=True, exist_ok=True)
    texts = {
        "latin": "Good morning",
        "wrapped": "A line that wraps\r\nand a second one\twith a tab",
        "chinese": "早上好，今天天气很好",
        "mixed": "Hello 世界 &Save é\u0301 \U0001F600",
        "right-to-left": "שלום עולם مرحبا",
        "empty": "",
    }
    rng = random.Random(20240613)
    for name, text in texts.items():
        header = bytes(rng.randrange(256) for _ in range(24))
        (folder / name).write_bytes(utf16(text) + header)


def hglobal_stream(folder):
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(7)
    for index, length in enumerate((16, 64, 256, 1024)):
        (folder / f"operations-{index}").write_bytes(bytes(rng.randrange(256) for _ in range(length)))


def render_arguments(folder):
    folder.mkdir(parents=True, exist_ok=True)
    lines = {
        "full": ["--width", "1080", "--height", "1920", "--left-text", "早上好", "--left-font", "DejaVu Sans",
                 "--right-text", "Good morning", "--left-color", "FF7D7D", "--right-color", "#b7ff9b",
                 "--left-background", "000000", "--right-background", "#FFFFFF", "-o", "background.bmp"],
        "inline": ["--width=720", "--height=1280", "--output=-"],
        "help": ["--help"],
        "bad-colour": ["--width", "1", "--height", "1", "--left-color", "#12345G", "-o", "x.bmp"],
        "bad-size": ["--width", "-5", "--height", "99999999999", "-o", "x.bmp"],
        "missing-value": ["--width"],
    }
    for name, arguments in lines.items():
        (folder / name).write_bytes(b"\0".join(argument.encode() for argument in arguments))


def dib_header(width, height, bit_count, compression=0, colours_used=0, size_image=0):
    """A 40-byte BITMAPINFOHEADER."""
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, compression, size_image, 3780, 3780,
                       colours_used, 0)


def dib_rows(rows, bit_count, width):
    """Rows of pixel values packed at `bit_count` bits, each padded to 4 bytes."""
    stride = (width * bit_count + 31) // 32 * 4
    packed = b""
    for row in rows:
        if bit_count >= 8:
            data = b"".join(value.to_bytes(bit_count // 8, "little") for value in row)
        else:
            bits = "".join(format(value, f"0{bit_count}b") for value in row)
            bits += "0" * (-len(bits) % 8)
            data = bytes(int(bits[index:index + 8], 2) for index in range(0, len(bits), 8))
        packed += data + bytes(stride - len(data))
    return packed


def gdi_dib(folder):
    """Two bytes giving the BITMAPINFO's length, the BITMAPINFO, the pixels:
    the 3 x 2 picture at every bit count, both orientations, masks."""
    folder.mkdir(parents=True, exist_ok=True)
    quads = b"".join(struct.pack("<BBBB", blue, green, red, 0) for red, green, blue in PIXELS_3X2)
    rgb24 = [[(red << 16) | (green << 8) | blue for red, green, blue in PIXELS_3X2[row * 3:row * 3 + 3]]
             for row in (0, 1)]
    seeds = {
        "1bpp": (dib_header(3, 2, 1, colours_used=2) + quads[:8], [[1, 0, 0], [0, 1, 1]], 1),
        "4bpp-top-down": (dib_header(3, -2, 4, colours_used=6) + quads, [[0, 1, 2], [3, 4, 5]], 4),
        "8bpp": (dib_header(3, 2, 8) + quads + bytes(250 * 4), [[5, 4, 3], [2, 1, 0]], 8),
        "16bpp-555": (dib_header(3, 2, 16), [[0x7C00, 0x03E0, 0x001F], [0x4100, 0x0208, 0x7FFF]], 16),
        "16bpp-565-masks": (dib_header(3, -2, 16, compression=3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F),
                            [[0xF800, 0x07E0, 0x001F], [0x8200, 0x0408, 0xFFFF]], 16),
        "24bpp": (dib_header(3, 2, 24), rgb24, 24),
        "32bpp-top-down": (dib_header(3, -2, 32), rgb24, 32),
        "32bpp-swapped-masks": (dib_header(3, 2, 32, compression=3) + struct.pack("<III", 0xFF, 0xFF00, 0xFF0000),
                                rgb24, 32),
    }
    for name, (info, rows, bit_count) in seeds.items():
        (folder / name).write_bytes(struct.pack("<H", len(info)) + info + dib_rows(rows, bit_count, 3))


def gdi_icon(folder):
    """Width and height (as FuzzedDataProvider reads them, from the end), the
    choice of colour bitmap, the mask's kind, then pixel bytes."""
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(11)
    for choice in (0, 1, 6, 11, 13, 17, 18, 24):
        pixels = bytes(rng.randrange(256) for _ in range(96))
        # The provider takes integers from the input's end: height, width,
        # choice and the mask's kind are its last bytes, read backwards.
        tail = bytes([choice % 2, choice, 2, 3])
        (folder / f"choice-{choice}").write_bytes(pixels + tail)


def exif_block(order, directories):
    """An APP1 payload: "Exif", two zeros, then a TIFF structure in `order`
    ("<" or ">") whose first directory holds `directories[0]`'s entries and
    points to the Exif and GPS directories for the others. Each entry is
    (tag, type, count, value bytes already in `order`)."""
    main_entries, exif_entries, gps_entries = directories
    element = {1: 1, 2: 1, 3: 2, 4: 4, 5: 8, 7: 1, 9: 4, 10: 8}
    pointer_tags = [(0x8769, exif_entries), (0x8825, gps_entries)]

    def directory_size(entries):
        return 2 + 12 * len(entries) + 4

    # Layout: header, main directory (with two pointer entries), Exif
    # directory, GPS directory, then every value longer than four bytes.
    main_count = len(main_entries) + len(pointer_tags)
    offsets = [8]
    offsets.append(offsets[0] + 2 + 12 * main_count + 4)
    offsets.append(offsets[1] + directory_size(exif_entries))
    data_offset = offsets[2] + directory_size(gps_entries)
    data = b""

    def pack_directory(entries):
        nonlocal data
        out = struct.pack(order + "H", len(entries))
        for tag, kind, count, value in entries:
            if len(value) <= 4:
                field = value.ljust(4, b"\0")
            else:
                field = struct.pack(order + "I", data_offset + len(data))
                data += value + (b"\0" if len(value) % 2 else b"")
            out += struct.pack(order + "HHI", tag, kind, count) + field
        return out + struct.pack(order + "I", 0)

    pointers = [(tag, 4, 1, struct.pack(order + "I", offsets[index + 1]))
                for index, (tag, _) in enumerate(pointer_tags)]
    body = (pack_directory(sorted(main_entries + pointers)) + pack_directory(exif_entries) +
            pack_directory(gps_entries))
    head = (b"II" if order == "<" else b"MM") + struct.pack(order + "HI", 42, 8)
    return b"Exif\0\0" + head + body + data


def exif(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for order, name in (("<", "intel"), (">", "motorola")):
        def short(value):
            return struct.pack(order + "H", value)

        def rationals(*pairs):
            return b"".join(struct.pack(order + "II", *pair) for pair in pairs)

        main_entries = [
            (0x010E, 2, 5, b"tree\0"), (0x0110, 2, 3, b"Q1\0"), (0x0112, 3, 1, short(6)),
            (0x011A, 5, 1, rationals((72, 1))), (0x0132, 2, 20, b"2024:06:13 12:00:00\0"),
        ]
        exif_entries = [
            (0x829A, 5, 1, rationals((1, 250))), (0x9000, 7, 4, b"0220"),
            (0x9201, 10, 1, struct.pack(order + "ii", -8, 1)), (0xA001, 3, 1, short(1)),
        ]
        gps_entries = [
            (0x0000, 1, 4, bytes([2, 2, 0, 0])), (0x0001, 2, 2, b"N\0"),
            (0x0002, 5, 3, rationals((48, 1), (15, 1), (300, 10))),
        ]
        (folder / f"camera-{name}.exif").write_bytes(
            exif_block(order, (main_entries, exif_entries, gps_entries)))
    (folder / "empty-directories.exif").write_bytes(exif_block("<", ([], [], [])))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    corpus = pathlib.Path(sys.argv[1])
    pictures(corpus / "decode-bmp", "bmp", [
        ("24bpp", ["-type", "TrueColor", "BMP3:"], False),
        ("32bpp-alpha", ["-type", "TrueColorAlpha", "-define", "bmp:format=bmp4"], True),
        ("4bpp-palette", ["-type", "Palette", "BMP3:"], False),
        ("1bpp", ["-monochrome", "BMP3:"], False),
        ("8bpp-rle", ["-type", "Palette", "-compress", "RLE", "BMP3:"], False),
        ("16bpp", ["-define", "bmp:subtype=RGB565"], False),
    ])
    pictures(corpus / "decode-png", "png", [
        ("rgb", ["PNG24:"], False),
        ("rgba", ["PNG32:"], True),
        ("palette", ["PNG8:"], False),
        ("gray", ["-colorspace", "Gray", "-define", "png:color-type=0"], False),
        ("gray-alpha", ["-colorspace", "Gray", "-define", "png:color-type=4"], True),
        ("rgb16", ["PNG48:"], False),
        ("rgba16", ["PNG64:"], True),
        ("interlaced", ["-interlace", "PNG", "PNG24:"], False),
    ])
    pictures(corpus / "decode-jpeg", "jpg", [
        ("baseline", ["-quality", "90"], False),
        ("gray", ["-colorspace", "Gray"], False),
        ("progressive", ["-interlace", "JPEG"], False),
        ("subsampled", ["-sampling-factor", "2x2"], False),
        ("cmyk", ["-colorspace", "CMYK"], False),
    ])
    pictures(corpus / "decode-gif", "gif", [
        ("one-frame", [], False),
        ("transparent", [], True),
        ("interlaced", ["-interlace", "GIF"], False),
    ])
    gif_two_frames(corpus / "decode-gif" / "3x2-two-frames.gif")
    pictures(corpus / "decode-tiff", "tif", [
        ("rgb-lzw", ["-compress", "LZW"], False),
        ("rgba-deflate", ["-compress", "Zip", "-define", "tiff:alpha=unassociated"], True),
        ("palette-packbits", ["-type", "Palette", "-compress", "RLE"], False),
        ("bilevel-group4", ["-monochrome", "-compress", "Group4"], False),
        ("gray", ["-colorspace", "Gray", "-compress", "None"], False),
        ("tiled", ["-define", "tiff:tile-geometry=16x16"], False),
    ])
    tiff_two_pages(corpus / "decode-tiff" / "3x2-two-pages.tif")
    draw_string(corpus / "draw-string")
    hglobal_stream(corpus / "hglobal-stream")
    render_arguments(corpus / "render-arguments")
    gdi_dib(corpus / "gdi-dib")
    gdi_icon(corpus / "gdi-icon")
    exif(corpus / "exif")


if __name__ == "__main__":
    main()
