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
    draw_string(corpus / "draw-string")
    hglobal_stream(corpus / "hglobal-stream")
    render_arguments(corpus / "render-arguments")


if __name__ == "__main__":
    main()
