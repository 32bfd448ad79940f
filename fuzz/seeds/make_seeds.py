#!/usr/bin/env python3
"""Writes the hand-made seeds of every fuzz target (run from anywhere). Seeds are well-formed
inputs written from the formats' descriptions, so the fuzzers start past the length and
signature checks. The rest of the committed corpus is kept as committed: the JPEG seeds (they
need an encoder), the BMP and GIF fixtures of tests/platform/images (made by make_images.py
there), and the inputs named by their hash in ConfigFileFuzz and HexImageFuzz, which a long
libFuzzer run kept for reaching further than the hand-made ones."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- MCU frames: first byte = car type + 64; the rest arrives in chunks ---------------------
def mcu_frame(payload):
    return b"\xcb" * 4 + payload + b"\xbc" * 4


def status(version=0x25, car=0, event=0, code=0, flag=0, state=0):
    return bytes([0, 10, version, car, event, code, 0, flag, state, 0])


def runs(pairs):
    out = bytearray()
    for value, count in pairs:
        if count >= 255:
            out += bytes([value, 255, count - 255])
        else:
            out += bytes([value, count])
    return bytes(out)


def screen(rect, run_bytes, version=0x25, car=0, flag=0, idle=1):
    body = bytes([version, car, 0, 0, 0, flag, idle, 0]) + struct.pack(">4H", *rect) + run_bytes
    return struct.pack(">H", len(body) + 2) + body


def frames():
    car13 = bytes([64 + 13])
    write("FrameFuzz", "status_idle", car13 + mcu_frame(status()))
    write("FrameFuzz", "status_event", car13 + mcu_frame(status(event=1, code=6)))
    write("FrameFuzz", "status_car7_aux", bytes([64 + 7]) + mcu_frame(status(car=7, state=1)))
    write("FrameFuzz", "status_254_start", car13 + mcu_frame(status(event=1, code=254)))
    write("FrameFuzz", "screen_small", car13 + mcu_frame(screen((10, 2, 12, 3), runs([(0x11, 3), (0x22, 3)]))))
    write("FrameFuzz", "screen_long_run", car13 + mcu_frame(screen((10, 2, 274, 2), runs([(0x55, 265)]))))
    full = runs([(0xFF if p % 2 else 0x81, 320) for p in range(15)])
    write("FrameFuzz", "screen_full", car13 + mcu_frame(screen((0, 0, 319, 14), full, flag=1, idle=0)))
    write("FrameFuzz", "screen_car23", bytes([64 + 23]) + mcu_frame(screen((0, 0, 319, 0), runs([(0, 320)]), car=23)))
    write("FrameFuzz", "two_frames", car13 + mcu_frame(status(event=1, code=3)) + mcu_frame(screen((0, 5, 9, 5), runs([(7, 10)]))))


# --- settings ---------------------------------------------------------------------------------
KEYS = ["CAR_TYPE", "CAR_YEAR", "PORT", "TIMER_TYPE", "PIP_POS", "USB", "PRODUCT_TYPE",
        "CENTER_KEY_TYPE", "RESET", "RES_TYPE", "LCDOFF", "FORNAVI", "PIP_POS_X", "PIP_POS_Y",
        "MCU_TYPE"]


def settings():
    for i, line in enumerate(["CAR_TYPE=5\n", "A=1=2\n", "PORT=7x\n", "RESET=2\n", "PIP_POS_X=-2147483648\n"]):
        write("ConfigLineFuzz", "line%d" % i, line)
    whole = "".join("%s=%d\n" % (k, v) for k, v in zip(KEYS, [5, 2, 9, 3, 1, 500, 17, 2, 1, 1, 2, 10, 400, 300, 1]))
    write("ConfigFileFuzz", "written", whole)
    write("ConfigFileFuzz", "crlf_bom", "\ufeff" + whole.replace("\n", "\r\n"))
    write("ConfigFileFuzz", "long_line", "CAR_TYPE=" + "1" * 80 + "\nRESET=2\n")
    write("ConfigFileFuzz", "korean", "CAR_TYPE=13\n차종=3\nPORT=4\n")
    # As an editor saves "Unicode" text: UTF-16 after its byte-order mark, either order.
    write("ConfigFileFuzz", "utf16le", "\ufeff".encode("utf-16-le") +
          whole.replace("\n", "\r\n").encode("utf-16-le"))
    write("ConfigFileFuzz", "utf16be", "\ufeff".encode("utf-16-be") + whole.encode("utf-16-be"))


# --- registry -------------------------------------------------------------------------------
def registry():
    write("RegistryFileFuzz", "driver",
          "Windows Registry Editor Version 5.00\n\n"
          "[HKEY_LOCAL_MACHINE\\Drivers\\USB\\ClientDrivers\\FTDI_DEVICE]\n"
          "\"Prefix\"=\"COM\"\n\"InitialIndex\"=dword:00000009\n"
          "\"ConfigData\"=hex:01,00,3f,3f,10,27,88,13,c4,09,e2,04,71,02,38,41,9c,80,4e,c0,\\\n"
          "  34,00,1a,00,0d,00,06,40,03,80,00,00,d0,80\n"
          "@=\"기본값\"\n\"Multi\"=hex(7):41,00,00,00,00,00\n")
    write("RegistryFileFuzz", "hand_edited",
          "\ufeffREGEDIT4\r\n; comment\r\n[HKLM\\PLATFORM\\OS]\r\n\"MODELNAME\" = \"SI100\"\r\n"
          "\"Quoted\"=\"say \\\"a\\\\b\\\"\"\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n\"Gone\"=-\r\n")


# --- bootloader answers: first byte = command choice (low bits), unchecked (bit 3) ------------
def crc16_xmodem(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def boot_frame(body):
    body = body + struct.pack("<H", crc16_xmodem(body))
    out = bytearray([0x01])
    for b in body:
        if b in (0x01, 0x04, 0x10):
            out.append(0x10)
        out.append(b)
    out.append(0x04)
    return bytes(out)


def boot():
    write("BootAnswerFuzz", "info", bytes([0]) + boot_frame(bytes([1, 1, 5])))
    write("BootAnswerFuzz", "erase", bytes([1]) + boot_frame(bytes([2])))
    write("BootAnswerFuzz", "program", bytes([2]) + boot_frame(bytes([3])))
    write("BootAnswerFuzz", "crc_escaped", bytes([3]) + boot_frame(bytes([4, 0x10, 0x04])))
    write("BootAnswerFuzz", "unchecked", bytes([8]) + b"\x01\x01\x02\x03\x00\x00\x04")
    write("BootAnswerFuzz", "noise_then_info", bytes([0]) + b"\x04\x10\x10\xff" + boot_frame(bytes([1, 2, 0])))


# --- Intel HEX ----------------------------------------------------------------------------------
def hex_record(kind, address, data):
    body = bytes([len(data)]) + struct.pack(">H", address) + bytes([kind]) + data
    checksum = (-sum(body)) & 0xFF
    return ":" + (body + bytes([checksum])).hex().upper() + "\n"


def hex_files():
    write("HexLineFuzz", "data", hex_record(0, 0x0100, bytes(range(16))))
    write("HexLineFuzz", "eof", hex_record(1, 0, b""))
    write("HexLineFuzz", "linear", hex_record(4, 0, b"\x1d\x00"))
    write("HexLineFuzz", "crlf", hex_record(0, 0x0010, b"\xaa\x55").replace("\n", "\r\n"))
    image = (hex_record(4, 0, b"\x1d\x00") + hex_record(0, 0x0000, bytes(range(16))) +
             hex_record(0, 0x0010, bytes(range(16, 32))) + hex_record(4, 0, b"\x1f\xc0") +
             hex_record(0, 0x0000, b"\x00\x00\x00\x10") + hex_record(5, 0, b"\x9d\x00\x10\x00") +
             hex_record(1, 0, b""))
    write("HexImageFuzz", "pic32", image)
    write("HexImageFuzz", "cortex", hex_record(4, 0, b"\x08\x00") + hex_record(0, 0x4000, b"\x01" * 16) +
          hex_record(2, 0, b"\x10\x00") + hex_record(0, 0, b"\x02" * 8) + hex_record(1, 0, b""))


# --- pictures and skins --------------------------------------------------------------------------
def png(width, height, colour_type, pixel):
    raw = b"".join(b"\x00" + pixel * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def bmp(width, height, bits, top_down=False):
    row = ((width * bits // 8) + 3) & ~3
    pixels = b"".join((b"\x10\x20\x30\x80"[: bits // 8] * width).ljust(row, b"\x00") for _ in range(height))
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits, 0,
                       len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels


def skin(pictures):
    out = struct.pack("<H", len(pictures))
    for p in pictures:
        out += struct.pack("<I", len(p)) + p
    return out


def pictures():
    write("ImagePngFuzz", "rgba", png(4, 3, 6, b"\x10\x20\x30\x80"))
    write("ImagePngFuzz", "rgb", png(5, 2, 2, b"\xff\x00\x7f"))
    write("ImagePngFuzz", "grey", png(3, 3, 0, b"\x55"))
    # A text chunk that claims 1.5 GB in a file of a few dozen bytes: libpng would allocate it.
    plain = png(2, 2, 2, b"\x01\x02\x03")
    write("ImagePngFuzz", "text_longer_than_file",
          plain[:33] + struct.pack(">I", 0x5F00000E) + b"tEXtTitle\x00cut" + plain[33:])
    # The same claim in a chunk header that ends the file.
    write("ImagePngFuzz", "text_header_at_the_end",
          plain[:33] + struct.pack(">I", 0x5F00000E) + b"tEXtT")
    write("ImageBmpFuzz", "bgr24", bmp(5, 3, 24))
    write("ImageBmpFuzz", "bgra32_top_down", bmp(4, 2, 32, top_down=True))
    jpeg_folder = os.path.join(HERE, "ImageJpegFuzz")
    jpegs = sorted(os.listdir(jpeg_folder)) if os.path.isdir(jpeg_folder) else []
    jpeg = open(os.path.join(jpeg_folder, jpegs[0]), "rb").read() if jpegs else b""
    big = png(48, 48, 6, b"\x40\x80\xc0\xff")
    big = big + b"\x00" * max(0, 2001 - len(big))  # image 0 must exceed 2000 bytes
    write("SkinFileFuzz", "three_formats", skin([big, bmp(8, 8, 24), png(2, 2, 2, b"\x01\x02\x03")] + ([jpeg] if jpeg else [])))
    write("SkinFileFuzz", "short_entry", skin([png(2, 2, 6, b"\x00\x00\x00\x00")])[:-3])


# --- captures of the serial line (docs/capture-format.md) -----------------------------------
def capture(records):
    out = b"TRIPLINE" + struct.pack("<HHI", 1, 16, 0)
    for kind, ms, payload in records:
        out += struct.pack("<BBII", kind, 0, ms, len(payload)) + payload
    return out


def captures():
    frame = mcu_frame(status(event=6, code=6))
    write("CaptureFuzz", "run", capture([
        (1, 0, struct.pack("<I", 1)), (2, 3, b"COM2:"), (4, 5, b"\xca\x06\x00\xcf"),
        (3, 40, frame[:6]), (3, 40, frame[6:]), (4, 41, b"\xca\x05\x02\xcf"),
        (6, 60, struct.pack("<I", 3)), (3, 90, frame), (5, 120, b"")]))
    write("CaptureFuzz", "second_part", capture([
        (1, 3600000, struct.pack("<I", 2)), (3, 3600000, frame), (3, 3600100, frame)]))


if __name__ == "__main__":
    frames()
    settings()
    registry()
    boot()
    hex_files()
    pictures()
    captures()
