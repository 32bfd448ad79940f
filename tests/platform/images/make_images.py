#!/usr/bin/env python3
"""Writes the small image fixtures of the imaging tests into this folder (run by hand; the
files are committed). Every picture but the 1-bit one shows the same 4 x 3 picture of four
colours; the test knows it as kPicture and kColours."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Palette indices of the picture, rows top-down.
PICTURE = [[0, 1, 2, 3],
           [1, 1, 0, 0],
           [3, 2, 1, 0]]
W, H = 4, 3
# (R, G, B): values 0 and 255 only, so that 16-bit pixels hold them exactly.
COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def bmp(bits, pixel_rows, compression=0, palette=None, header=40, masks=b'', top_down=False):
    """pixel_rows: bytes of the pixel array as stored (bottom-up unless top_down)."""
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in (palette or []))
    data = pixel_rows
    info = struct.pack('<IiiHHIIiiII', header, W, -H if top_down else H, 1, bits, compression,
                       len(data), 2835, 2835, len(palette or []), 0)
    if header > 40:
        info += masks.ljust(header - 40, b'\0')
        masks = b''
    offset = 14 + len(info) + len(masks) + len(pal)
    head = b'BM' + struct.pack('<IHHI', offset + len(data), 0, 0, offset)
    return head + info + masks + pal + data


def pad(row):
    return row + b'\0' * (-len(row) % 4)


def rows(pack, order=None):
    order = order if order is not None else range(H - 1, -1, -1)
    return b''.join(pad(pack(PICTURE[y])) for y in order)


def packbits(indices, bits):
    out, acc, n = bytearray(), 0, 0
    for i in indices:
        acc = (acc << bits) | i
        n += bits
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


def rgb16_555(i):
    r, g, b = COLOURS[i]
    return struct.pack('<H', ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))


def rgb16_565(i):
    r, g, b = COLOURS[i]
    return struct.pack('<H', ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))


def make_bmps():
    write('bits1.bmp', bmp(1, rows(lambda r: packbits([i % 2 for i in r], 1)),
                           palette=COLOURS[:2]))
    write('bits4.bmp', bmp(4, rows(lambda r: packbits(r, 4)), palette=COLOURS))
    write('bits8.bmp', bmp(8, rows(bytes), palette=COLOURS))
    write('bits16.bmp', bmp(16, rows(lambda r: b''.join(rgb16_555(i) for i in r))))
    masks565 = struct.pack('<III', 0xF800, 0x07E0, 0x001F)
    write('bits16_565.bmp', bmp(16, rows(lambda r: b''.join(rgb16_565(i) for i in r)),
                                compression=3, masks=masks565))
    bgr = lambda i: bytes(reversed(COLOURS[i]))
    write('bits24.bmp', bmp(24, rows(lambda r: b''.join(bgr(i) for i in r))))
    # 32 bits without an alpha mask: the fourth bytes hold junk, the picture is opaque.
    write('bits32.bmp', bmp(32, rows(lambda r: b''.join(bgr(i) + bytes([17 * i + 3]) for i in r),
                                     order=range(H)), top_down=True))
    # 32 bits with an alpha mask in a version 5 header: alpha 0x80 on index 0, else opaque.
    masks = struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    write('bits32_alpha.bmp',
          bmp(32, rows(lambda r: b''.join(bgr(i) + bytes([0x80 if i == 0 else 0xFF]) for i in r)),
              compression=3, header=124, masks=masks))
    # RLE8, bottom-up: row 2 as runs of one, end of line; row 1 as runs of two; row 0 as an
    # absolute run of 4 (even length, no padding); end of picture.
    rle8 = bytes([1, 3, 1, 2, 1, 1, 1, 0, 0, 0,
                  2, 1, 2, 0, 0, 0,
                  0, 4, 0, 1, 2, 3, 0, 1])
    write('rle8.bmp', bmp(8, rle8, compression=1, palette=COLOURS))
    # RLE4, nibble pairs: row 2 (3 2 1 0) as two runs of alternating pairs; row 1 (1 1 0 0)
    # as two runs; row 0 (0 1 2 3) absolute.
    rle4 = bytes([2, 0x32, 2, 0x10, 0, 0,
                  2, 0x11, 2, 0x00, 0, 0,
                  0, 4, 0x01, 0x23, 0, 1])
    write('rle4.bmp', bmp(4, rle4, compression=2, palette=COLOURS))
    whole = open(os.path.join(HERE, 'rle8.bmp'), 'rb').read()
    write('rle8_cut.bmp', whole[:-7])


def lzw_literal(indices, min_code_size):
    """LZW data that only ever sends literal codes, with a clear code before the table would
    need a wider code, so the code width stays min_code_size + 1."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    limit = (1 << width) - (1 << min_code_size) - 2
    codes, since_clear = [clear], 0
    for i in indices:
        if since_clear == limit:
            codes.append(clear)
            since_clear = 0
        codes.append(i)
        since_clear += 1
    codes.append(end)
    acc, n, out = 0, 0, bytearray()
    for c in codes:
        acc |= c << n
        n += width
        while n >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            n -= 8
    if n:
        out.append(acc & 0xFF)
    blocks = b''.join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255))
    return bytes([min_code_size]) + blocks + b'\0'


def gif(order, interlaced=False, transparent=None):
    head = b'GIF89a' + struct.pack('<HHBBB', W, H, 0x80 | 0x01, 0, 0)  # 4-entry global table
    table = b''.join(bytes(c) for c in COLOURS)
    ext = b''
    if transparent is not None:
        ext = b'\x21\xF9\x04' + bytes([0x01, 0, 0, transparent, 0])
    desc = b'\x2C' + struct.pack('<HHHHB', 0, 0, W, H, 0x40 if interlaced else 0)
    indices = [i for y in order for i in PICTURE[y]]
    return head + table + ext + desc + lzw_literal(indices, 2) + b'\x3B'


def make_gifs():
    write('plain.gif', gif(range(H)))
    write('interlaced.gif', gif([0, 2, 1], interlaced=True))  # passes: row 0, then 2, then 1
    write('transparent.gif', gif(range(H), transparent=3))
    whole = gif(range(H))
    write('plain_cut.gif', whole[:len(whole) - 6])


if __name__ == '__main__':
    make_bmps()
    make_gifs()
