#!/usr/bin/env python3
"""Writes the tiny picture files that the reader tests decode.

pictures/ holds good files whose pixels the tests know exactly; malformed/ holds files that must
be refused: cut short, damaged, or announcing a picture far over the size limits. Every file is
built here byte by byte, so the expected pixels are the ones written below.
Run it from anywhere; it rewrites both folders' files.
"""
import pathlib
import shutil
import struct
import subprocess
import tempfile
import zlib

HERE = pathlib.Path(__file__).resolve().parent
GOOD = HERE / "pictures"
BAD = HERE / "malformed"


def write(folder, name, data):
    folder.mkdir(exist_ok=True)
    (folder / name).write_bytes(data)


# --- JPEG -----------------------------------------------------------------------------------
# A baseline greyscale JPEG whose blocks all have DC difference 0 and no AC coefficients: every
# pixel decodes to 128. Both Huffman tables hold a single one-bit code "0", so each 8x8 block
# costs two zero bits.

def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def grey_jpeg(width, height, scan_bytes=None):
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    scan = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    one_code = bytes([1] + [0] * 15)
    return (b"\xFF\xD8"
            + segment(0xDB, b"\x00" + b"\x01" * 64)
            + segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
            + segment(0xC4, b"\x00" + one_code + b"\x00")
            + segment(0xC4, b"\x10" + one_code + b"\x00")
            + segment(0xDA, b"\x01\x01\x00\x00\x3F\x00")
            + (scan if scan_bytes is None else scan_bytes)
            + b"\xFF\xD9")


# A baseline greyscale JPEG made of flat 8x8 blocks, each in its own grey. Every block has only a
# DC coefficient (quantised by 1), which decodes to exactly 128 + DC / 8 at every scale the
# decoder offers. DC differences are sent with twelve 4-bit codes, one per size category.

def block_jpeg(greys, exif=b""):
    """greys: rows of block greys, top row first; exif: the payload of an APP1 segment."""
    height, width = 8 * len(greys), 8 * len(greys[0])
    bits, previous = "", 0
    for grey in (g for row in greys for g in row):
        dc = 8 * (grey - 128)
        diff, previous = dc - previous, dc
        size = abs(diff).bit_length()
        bits += format(size, "04b")
        if size:
            bits += format(diff if diff > 0 else diff + (1 << size) - 1, "0%db" % size)
        bits += "0"  # end of block
    bits += "1" * (-len(bits) % 8)
    scan = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)).replace(b"\xFF", b"\xFF\x00")
    dc_codes = bytes([0, 0, 0, 12] + [0] * 12) + bytes(range(12))
    ac_codes = bytes([1] + [0] * 15) + b"\x00"
    return (b"\xFF\xD8"
            + (segment(0xE1, exif) if exif else b"")
            + segment(0xDB, b"\x00" + b"\x01" * 64)
            + segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
            + segment(0xC4, b"\x00" + dc_codes)
            + segment(0xC4, b"\x10" + ac_codes)
            + segment(0xDA, b"\x01\x01\x00\x00\x3F\x00")
            + scan
            + b"\xFF\xD9")


def exif_orientation(value, big_endian):
    """An EXIF block whose first directory holds only the orientation tag (0x0112, one SHORT)."""
    order = ">" if big_endian else "<"
    tiff = (b"MM" if big_endian else b"II") + struct.pack(order + "HI", 42, 8)
    tiff += struct.pack(order + "H", 1) + struct.pack(order + "HHIHH", 0x0112, 3, 1, value, 0)
    tiff += struct.pack(order + "I", 0)
    return b"Exif\0\0" + tiff


# Where the stored block (x, y) is seen once the picture is turned upright, for a picture w x h
# blocks upright; the eight orientations as the EXIF standard numbers them.
def upright_place(orientation, x, y, w, h):
    return {1: (x, y), 2: (w - 1 - x, y), 3: (w - 1 - x, h - 1 - y), 4: (x, h - 1 - y),
            5: (y, x), 6: (w - 1 - y, x), 7: (w - 1 - y, h - 1 - x), 8: (y, h - 1 - x)}[orientation]


# The picture every orientation fixture shows once turned upright: 3 x 2 blocks, six greys.
UPRIGHT_GREYS = [[20, 60, 100], [140, 180, 220]]


def stored_greys(orientation):
    """The blocks a camera stores for UPRIGHT_GREYS when it writes this orientation."""
    h, w = len(UPRIGHT_GREYS), len(UPRIGHT_GREYS[0])
    sw, sh = (h, w) if orientation >= 5 else (w, h)
    stored = [[0] * sw for _ in range(sh)]
    for y in range(sh):
        for x in range(sw):
            ux, uy = upright_place(orientation, x, y, w, h)
            stored[y][x] = UPRIGHT_GREYS[uy][ux]
    return stored


# --- GIF --------------------------------------------------------------------------------------

def lzw_literals(indexes, min_code_size):
    """LZW data that sends every pixel as a literal code, clearing the table before the code
    width would grow, so the width stays min_code_size + 1 bits throughout."""
    clear = 1 << min_code_size
    width = min_code_size + 1
    literals_per_clear = (1 << width) - clear - 2
    codes = []
    for start in range(0, len(indexes), literals_per_clear):
        codes.append(clear)
        codes.extend(indexes[start:start + literals_per_clear])
    codes.append(clear + 1)
    value = 0
    for n, code in enumerate(codes):
        value |= code << (n * width)
    data = value.to_bytes((len(codes) * width + 7) // 8, "little")
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return bytes([min_code_size]) + blocks + b"\x00"


def gif(screen, palette, frame, indexes, interlaced=False, transparent=None, lzw=None):
    """palette: list of (r, g, b), 2**n entries; frame: (left, top, width, height); indexes in
    the order the file stores rows."""
    size_bits = len(palette).bit_length() - 2
    out = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x80 | size_bits, 0, 0)
    out += b"".join(bytes(c) for c in palette)
    if transparent is not None:
        out += b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\x00"
    out += b"\x2C" + struct.pack("<HHHHB", *frame, 0x40 if interlaced else 0)
    out += lzw if lzw is not None else lzw_literals(indexes, max(2, size_bits + 1))
    return out + b"\x3B"


GIF_PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]


def interlaced_rows(height):
    return [y for first, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(first, height, step)]


# --- BMP and ICO ------------------------------------------------------------------------------

def bmp_file(info_and_pixels, palette_and_pixel_offset):
    return b"BM" + struct.pack("<IHHI", 14 + len(info_and_pixels), 0, 0, 14 + palette_and_pixel_offset) + info_and_pixels


def info_header(width, height, bits, compression=0, colours=0, size=40):
    return struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 2835, 2835, colours, 0)


def palette16_bmp():
    """4 x 2 pixels, 4 bits a pixel; pixel (x, y) has index 4 * y + x, and index i is
    red 16 i, green 255 - 16 i, blue 8 i. Rows are stored bottom-up, padded to 4 bytes."""
    palette = b"".join(struct.pack("BBBB", 8 * i, 255 - 16 * i, 16 * i, 0) for i in range(16))
    rows = [bytes([(4 * y) << 4 | (4 * y + 1), (4 * y + 2) << 4 | (4 * y + 3), 0, 0]) for y in range(2)]
    info = info_header(4, 2, 4, colours=16)
    return bmp_file(info + palette + rows[1] + rows[0], len(info) + len(palette))


def rgb32_bmp():
    """2 x 1 pixels, 32 bits a pixel, no alpha: the fourth byte of each pixel is 0, as most
    writers leave it. Pixels: (10, 20, 30) and (200, 150, 100) as red, green, blue."""
    info = info_header(2, 1, 32)
    return bmp_file(info + bytes([30, 20, 10, 0, 100, 150, 200, 0]), len(info))


def argb32_bmp():
    """2 x 1 pixels with a version-5 header whose alpha mask is set: (10, 20, 30) fully
    transparent and (200, 150, 100) at alpha 128."""
    masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info = info_header(2, 1, 32, compression=3, size=124) + masks + b"sRGB" + bytes(124 - 40 - 16 - 4)
    return bmp_file(info + bytes([30, 20, 10, 0, 100, 150, 200, 128]), len(info))


def alpha_icon():
    """A 2 x 2 icon, 32 bits a pixel with alpha. Top row: opaque red, fully transparent green;
    bottom row: blue at alpha 128, opaque white."""
    bottom = bytes([255, 0, 0, 128, 255, 255, 255, 255])
    top = bytes([0, 0, 255, 255, 0, 255, 0, 0])
    and_mask = bytes(4) * 2
    image = info_header(2, 4, 32) + bottom + top + and_mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 2, 2, 0, 0, 1, 32, len(image), 22) + image


# --- PNG --------------------------------------------------------------------------------------

def chunk(kind, payload, crc=None):
    crc = zlib.crc32(kind + payload) if crc is None else crc
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", crc)


def png(width, height, rows_rgba, ihdr_crc=None):
    raw = b"".join(b"\x00" + row for row in rows_rgba)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0), ihdr_crc)
            + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def black_png(width, height):
    """A 1-bit greyscale picture, all black: 50 MB of rows that deflate to a few dozen KB, and
    decode to gigabytes in the formats a reader works in."""
    raw = (b"\x00" * (1 + (width + 7) // 8)) * height
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# --- TIFF -------------------------------------------------------------------------------------

def tiff(width, height, samples, pixels, rows_per_strip=None, tile=None, alpha=None):
    """A little-endian, uncompressed TIFF with 8 bits a sample, chunky: RGB, or RGB and alpha when
    `alpha` gives the kind of the fourth sample (1 premultiplied, 2 straight). Stored in strips of
    `rows_per_strip` rows (all in one by default), or in tiles of tile = (w, h) padded with zeros
    beyond the picture's edges. `pixels` may be shorter than the picture: a file cut short."""
    row_bytes = width * samples
    rows = [pixels[y * row_bytes:(y + 1) * row_bytes] for y in range(height)]
    if tile:
        tile_width, tile_height = tile
        chunks = []
        for top in range(0, height, tile_height):
            for left in range(0, width, tile_width):
                chunk = b""
                for y in range(top, top + tile_height):
                    line = rows[y][left * samples:(left + tile_width) * samples] if y < height else b""
                    chunk += line + bytes(tile_width * samples - len(line))
                chunks.append(chunk)
    else:
        rows_per_strip = rows_per_strip or height
        chunks = [b"".join(rows[y:y + rows_per_strip]) for y in range(0, height, rows_per_strip)]

    # tag: (field type, values); 3 is SHORT, 4 is LONG. Offsets are filled in below.
    fields = {256: (4, [width]), 257: (4, [height]), 258: (3, [8] * samples), 259: (3, [1]),
              262: (3, [2]), 277: (3, [samples]), 284: (3, [1])}
    offsets_tag, counts_tag = (324, 325) if tile else (273, 279)
    if tile:
        fields[322], fields[323] = (4, [tile[0]]), (4, [tile[1]])
    else:
        fields[278] = (4, [rows_per_strip])
    if alpha:
        fields[338] = (3, [alpha])
    fields[offsets_tag] = (4, [0] * len(chunks))
    fields[counts_tag] = (4, [len(chunk) for chunk in chunks])

    def packed(kind, values):
        return struct.pack("<%d%s" % (len(values), "H" if kind == 3 else "I"), *values)

    # Values longer than four bytes follow the directory, in tag order, then the pixel data.
    data_offset = 8 + 2 + 12 * len(fields) + 4
    outside = sum(len(packed(*field)) for field in fields.values() if len(packed(*field)) > 4)
    chunk_offsets, offset = [], data_offset + outside
    for chunk in chunks:
        chunk_offsets.append(offset)
        offset += len(chunk)
    fields[offsets_tag] = (4, chunk_offsets)

    directory, data = b"", b""
    for tag in sorted(fields):
        kind, values = fields[tag]
        value = packed(kind, values)
        if len(value) > 4:
            value, data = struct.pack("<I", data_offset + len(data)), data + value
        directory += struct.pack("<HHI", tag, kind, len(values)) + value.ljust(4, b"\0")
    return (b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(fields)) + directory
            + struct.pack("<I", 0) + data + b"".join(chunks))


def tiff_ramp(width, height):
    """Red rising to the right, green downwards, blue along the diagonals: no two pixels alike."""
    return bytes(v for y in range(height) for x in range(width) for v in (12 * x, 14 * y, 7 * (x + y)))


# --- Formats written by their own encoders ----------------------------------------------------
# WebP has no form simple enough to write by hand. Its fixtures are made by cwebp (Debian's
# "webp" package) from a PNG written here, losslessly, so their pixels are still known exactly.
# Without the encoder the committed files are kept as they are.

def encoded_with(tool, arguments, png_bytes):
    if shutil.which(tool) is None:
        return None
    with tempfile.TemporaryDirectory() as folder:
        source, target = pathlib.Path(folder) / "in.png", pathlib.Path(folder) / "out"
        source.write_bytes(png_bytes)
        subprocess.run([tool, *arguments(str(source), str(target))], check=True, capture_output=True)
        return target.read_bytes()


def write_encoded(folder, name, tool, arguments, png_bytes):
    data = encoded_with(tool, arguments, png_bytes)
    if data is not None:
        write(folder, name, data)
    return (folder / name).read_bytes()


def webp_lossless(source, target):
    return ["-quiet", "-lossless", "-exact", source, "-o", target]


# HEIC (HEVC) and AVIF (AV1) fixtures are made by heif-enc (Debian's "libheif-examples"). They are
# lossy, so their picture is two flat blocks whose inner pixels keep their colour within a few
# levels whatever the encoder's version.
HEIF_BLOCKS = [(200, 40, 60), (40, 160, 220)]


def heif_blocks_png():
    side = 32
    rows = [b"".join(bytes(colour) + b"\xFF" for colour in HEIF_BLOCKS for _ in range(side))] * side
    return png(2 * side, side, rows)


def heif_lossy(avif):
    return lambda source, target: ["-q", "90", *(["-A"] if avif else []), source, "-o", target]


def interlaced_png(source, target):
    return [source, "-strip", "-interlace", "PNG", "PNG32:" + target]


def boxes(data, start, end):
    """(type, start, end) of each box between start and end; sizes of 0 and 1 do not occur here."""
    while start < end:
        size = struct.unpack(">I", data[start:start + 4])[0]
        yield data[start + 4:start + 8], start, start + size
        start += size


def find_box(data, kind, start=0, end=None, header=8):
    """The first box of a kind among those between start and end, and where its content begins."""
    for found, box_start, box_end in boxes(data, start, len(data) if end is None else end):
        if found == kind:
            return box_start, box_end, box_start + header
    raise ValueError(kind)


def grow_box(data, at, by):
    return data[:at] + struct.pack(">I", struct.unpack(">I", data[at:at + 4])[0] + by) + data[at + 4:]


def shift_item_locations(data, iloc, by):
    """The same file with every item's data offset in 'iloc' moved by `by` bytes."""
    version = data[iloc + 8]
    at = iloc + 12
    offset_size, length_size = data[at] >> 4, data[at] & 15
    base_size, index_size = data[at + 1] >> 4, (data[at + 1] & 15 if version else 0)
    at += 2
    id_size = 4 if version == 2 else 2
    count_format = ">I" if version == 2 else ">H"
    count = struct.unpack(count_format, data[at:at + id_size])[0]
    at += id_size
    out = bytearray(data)
    for _ in range(count):
        at += id_size + (2 if version else 0) + 2
        if base_size:
            base = int.from_bytes(out[at:at + base_size], "big")
            out[at:at + base_size] = (base + by).to_bytes(base_size, "big") if base else out[at:at + base_size]
        at += base_size
        extents = struct.unpack(">H", data[at:at + 2])[0]
        at += 2
        for _ in range(extents):
            at += index_size
            if offset_size and not base_size:
                offset = int.from_bytes(out[at:at + offset_size], "big")
                out[at:at + offset_size] = (offset + by).to_bytes(offset_size, "big")
            at += offset_size + length_size
    return bytes(out)


def with_rotation(data, quarter_turns):
    """The same HEIF file with an 'irot' property on its one picture: shown turned that many
    quarters anticlockwise. heif-enc writes no such property, so it is added here box by box,
    from the back of the file to the front so that the places found stay valid."""
    irot = struct.pack(">I", 9) + b"irot" + bytes([quarter_turns])
    meta_start, meta_end, meta_body = find_box(data, b"meta", header=12)
    iloc_start, _, _ = find_box(data, b"iloc", meta_body, meta_end)
    iprp_start, iprp_end, iprp_body = find_box(data, b"iprp", meta_body, meta_end)
    ipco_start, ipco_end, _ = find_box(data, b"ipco", iprp_body, iprp_end)
    ipma_start, ipma_end, ipma_body = find_box(data, b"ipma", iprp_body, iprp_end, header=12)
    assert iloc_start < iprp_start and ipco_end <= ipma_start
    # Version 0 with 8-bit associations: per item its 16-bit id, a count, then one byte each.
    assert data[ipma_start + 8] == 0 and data[ipma_start + 11] & 1 == 0
    _, _, pitm_body = find_box(data, b"pitm", meta_body, meta_end, header=12)
    primary = struct.unpack(">H", data[pitm_body:pitm_body + 2])[0]
    property_index = sum(1 for _ in boxes(data, ipco_start + 8, ipco_end)) + 1
    at = ipma_body + 4
    while struct.unpack(">H", data[at:at + 2])[0] != primary:
        at += 3 + data[at + 2]
    count_at, entry_end = at + 2, at + 3 + data[at + 2]
    data = (data[:count_at] + bytes([data[count_at] + 1]) + data[count_at + 1:entry_end]
            + bytes([0x80 | property_index]) + data[entry_end:])
    data = grow_box(data, ipma_start, 1)
    data = data[:ipco_end] + irot + data[ipco_end:]
    data = grow_box(data, ipco_start, len(irot))
    data = grow_box(data, iprp_start, len(irot) + 1)
    data = grow_box(data, meta_start, len(irot) + 1)
    return shift_item_locations(data, iloc_start, len(irot) + 1)


def patch_ispe(data, width, height):
    """The same file with its 'ispe' box (the stored picture's size) announcing width x height."""
    at = data.index(b"ispe") + 8  # box type, version and flags
    return data[:at] + struct.pack(">II", width, height) + data[at + 8:]


def main():
    jpeg = grey_jpeg(64, 64)
    write(GOOD, "grey64.jpg", jpeg)
    write(BAD, "truncated.jpg", jpeg[: len(jpeg) - 12])
    write(BAD, "corrupt.jpg", jpeg.replace(b"\xFF\xC0\x00\x0B\x08", b"\xFF\xC0\x00\x0B\x03", 1))
    write(BAD, "huge.jpg", grey_jpeg(30000, 30000, scan_bytes=b"\x00" * 16))
    write(BAD, "not-a-picture.jpg", b"This is plain text, not a picture.\n")
    # The same upright picture stored in each of the eight orientations, in both byte orders.
    for orientation in range(1, 9):
        exif = exif_orientation(orientation, big_endian=orientation % 2 == 0)
        write(GOOD, "orientation-%d.jpg" % orientation, block_jpeg(stored_greys(orientation), exif))
    # An EXIF block whose directory offset points far beyond its end: read as upright.
    hostile = exif_orientation(6, big_endian=False)
    hostile = hostile[:10] + struct.pack("<I", 0xFFFFFFF0) + hostile[14:]
    write(GOOD, "exif-bad-offset.jpg", block_jpeg(UPRIGHT_GREYS, hostile))

    # 4 x 3 frame, every pixel's index (x + y) % 4, index 0 transparent.
    plain = [(x + y) % 4 for y in range(3) for x in range(4)]
    write(GOOD, "transparent.gif", gif((4, 3), GIF_PALETTE, (0, 0, 4, 3), plain, transparent=0))
    # 2 x 10 frame at (1, 2) on a 4 x 13 screen, row y in colour 1 + y % 3, stored interlaced.
    interlaced = [1 + y % 3 for y in interlaced_rows(10) for _ in range(2)]
    write(GOOD, "interlaced.gif", gif((4, 13), GIF_PALETTE, (1, 2, 2, 10), interlaced, interlaced=True))
    # A 3 x 1 frame on a 2 x 1 screen: the canvas grows to hold the whole frame.
    write(GOOD, "beyond-screen.gif", gif((2, 1), GIF_PALETTE, (0, 0, 3, 1), [1, 2, 3]))
    whole = gif((4, 3), GIF_PALETTE, (0, 0, 4, 3), plain)
    write(BAD, "truncated.gif", whole[: len(whole) - 6])
    # After the clear code, code 7 names a table entry that does not exist yet.
    write(BAD, "corrupt.gif", gif((4, 3), GIF_PALETTE, (0, 0, 4, 3), [], lzw=b"\x02\x02\x3C\x00\x00"))
    write(BAD, "huge.gif", gif((60000, 60000), GIF_PALETTE, (0, 0, 1, 1), [1]))
    # Inside the size limits, but a 1.2 GB canvas from a few dozen bytes.
    write(BAD, "screen-without-data.gif", gif((20000, 20000), [(0, 0, 0), (255, 255, 255)], (0, 0, 1, 1), [1]))
    write(BAD, "no-frame.gif", whole[:13 + 12] + b"\x3B")

    write(GOOD, "palette16.bmp", palette16_bmp())
    write(GOOD, "rgb32.bmp", rgb32_bmp())
    write(GOOD, "argb32.bmp", argb32_bmp())
    write(GOOD, "alpha.ico", alpha_icon())
    bmp = palette16_bmp()
    write(BAD, "truncated.bmp", bmp[:40])
    huge_info = info_header(30000, 30000, 24)
    write(BAD, "huge.bmp", bmp_file(huge_info + bytes(16), len(huge_info)))
    write(BAD, "corrupt.bmp", bmp_file(info_header(4, 2, 7) + bytes(16), 40))

    write(GOOD, "rgba.png", png(2, 1, [bytes([255, 0, 0, 255, 0, 0, 255, 64])]))
    good_png = png(2, 1, [bytes(8)])
    write(BAD, "truncated.png", good_png[:30])
    write(BAD, "corrupt.png", png(2, 1, [bytes(8)], ihdr_crc=0x12345678))
    write(BAD, "huge.png", png(50000, 50000, [bytes(5)]))
    write(BAD, "giant-within-limits.png", black_png(20000, 20000))

    # Red, green, blue; white, black, grey (10, 20, 30 as red, green, blue).
    rgb = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 10, 20, 30])
    good_tiff = tiff(3, 2, 3, rgb)
    write(GOOD, "rgb.tif", good_tiff)
    # Strips of two rows, the last one short; tiles of 16 x 16 cut by both edges.
    write(GOOD, "strips.tif", tiff(3, 5, 3, tiff_ramp(3, 5), rows_per_strip=2))
    write(GOOD, "tiles.tif", tiff(20, 18, 3, tiff_ramp(20, 18), tile=(16, 16)))
    # Opaque red and blue at straight alpha 64, as rgba.png.
    write(GOOD, "rgba.tif", tiff(2, 1, 4, bytes([255, 0, 0, 255, 0, 0, 255, 64]), alpha=2))
    write(BAD, "truncated.tif", good_tiff[:len(good_tiff) - 10])
    write(BAD, "corrupt.tif", good_tiff[:4] + struct.pack("<I", 0x7FFFFFF0) + good_tiff[8:])
    write(BAD, "huge.tif", tiff(50000, 50000, 3, rgb))

    # Opaque red and blue at alpha 64, as rgba.png.
    webp = write_encoded(GOOD, "rgba.webp", "cwebp", webp_lossless,
                         png(2, 1, [bytes([255, 0, 0, 255, 0, 0, 255, 64])]))
    write(BAD, "truncated.webp", webp[:len(webp) - 8])
    # The lossless stream's signature byte (0x2F) damaged.
    write(BAD, "corrupt.webp", webp[:20] + b"\x00" + webp[21:])
    # An extended header announcing a 30000 x 30000 canvas in front of the small picture.
    vp8x = b"VP8X" + struct.pack("<I", 10) + b"\x10\0\0\0" + (30000 - 1).to_bytes(3, "little") * 2
    body = vp8x + webp[12:]
    write(BAD, "huge.webp", b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WEBP" + body)

    for name, avif in (("blocks.heic", False), ("blocks.avif", True)):
        data = write_encoded(GOOD, name, "heif-enc", heif_lossy(avif), heif_blocks_png())
        extension = name.split(".")[1]
        write(BAD, "truncated." + extension, data[:len(data) * 2 // 3])
        write(BAD, "huge." + extension, patch_ispe(data, 30000, 30000))
        # The coded picture data overwritten while every box stays in place.
        mdat = data.index(b"mdat") + 4
        write(BAD, "corrupt." + extension, data[:mdat] + b"\xFF" * (len(data) - mdat))

    # The blocks picture, stored as it is, to be shown a quarter turned anticlockwise.
    write(GOOD, "turned.heic", with_rotation((GOOD / "blocks.heic").read_bytes(), 1))

    # 3 x 9 pixels stored in the seven passes of an interlaced PNG; row y is red 20 y, column x
    # green 80 x, and the last column half transparent.
    rows = [b"".join(bytes([20 * y, 80 * x, 100, 128 if x == 2 else 255]) for x in range(3)) for y in range(9)]
    write_encoded(GOOD, "interlaced.png", "convert", interlaced_png, png(3, 9, rows))


if __name__ == "__main__":
    main()
