#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into corpus/<target>/."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        for _ in range(8):
            differ = ((crc >> 15) & 1) != ((byte >> 7) & 1)
            crc = ((crc << 1) ^ 0x1021 if differ else crc << 1) & 0xFFFF
            byte = (byte << 1) & 0xFF
    return crc


def frame(kind, payload=b""):
    body = bytes([kind, len(payload)]) + bytes(payload)
    crc = crc16(body)
    return b"\xA5" + body + bytes([crc >> 8, crc & 0xFF])


def receiver(schedule, stream):
    """Header byte with the schedule length, the schedule, the stream."""
    assert len(schedule) < 32
    return bytes([len(schedule)]) + bytes(schedule) + stream


EXAMPLE = ([26, 0, 0] * 13 + [255, 248] + [50] * 12 + [255, 240] + [40] * 12 +
           [50, 255, 248] + [5, 10] * 12 + [5, 128])
EXAMPLE_LINE = ";".join(str(v) for v in EXAMPLE).encode() + b"\r\n"

WORKED = bytes.fromhex("A58100 35A6 A58200 60F5 A59700 9C73 A59800 8C4D A50200 7B6D".replace(" ", ""))
assert frame(0x81) == bytes.fromhex("A5810035A6")
assert frame(2) == bytes.fromhex("A502007B6D")

ONE_BY_ONE = [0x01]
IDLE_TICKS = [0x00] * 12

seeds = {
    "fuzz_receiver": {
        "worked_frames": receiver([], WORKED),
        "worked_frames_byte_by_byte": receiver(ONE_BY_ONE, WORKED),
        "ack": receiver([], frame(2)),
        "ack_split_4_1": receiver([0x04, 0x01], frame(2)),
        "nak_busy_ready_typ4": receiver([], frame(1) + frame(3) + frame(16) + frame(4)),
        "konfig_typ18": receiver([], frame(18, EXAMPLE)),
        "konfig_typ18_chunks": receiver([0x07, 0x4D, 0x20, 0x3F], frame(18, EXAMPLE)),
        "sensorstatus_typ19": receiver([], frame(19, [12, 34, 0, 255, 7, 1, 200])),
        "xcode_typ12": receiver([], frame(12, [5, 0x56, 0x00, 0x01]) + frame(12, [6, 0xDA, 0xFF, 0x03])),
        "version_typ5": receiver([], frame(5, b"ZK3 V2.1\xe4") + frame(5)),
        "fehler_typ6": receiver([], frame(6, [0x17])),
        "typ17": receiver([], frame(17, [0x80, 0x1F, 0x01, 0x02, 0x03])),
        "typ0_status_daten": receiver([], frame(0, [0, 0x80, 0x01, 0x00, 0x01, 0x80, 0x01]) +
                                      frame(0, [2] + list(range(32)))),
        "typ7_to_15": receiver([], b"".join(frame(t, list(range(t))) for t in range(7, 16))),
        "unknown_typ25": receiver([], frame(25, [1, 2, 3]) + frame(2)),
        "short_typ18": receiver([], frame(18, [1, 2, 3]) + frame(19)),
        "noise_and_frames": receiver(
            [0x03, 0x11, 0x45, 0x09],
            b"\x00\xff\xa5\x13" + frame(2) + b"\xa5\xa5\x01" + frame(19, [1, 2, 3, 4, 5, 6, 7]) +
            frame(6, [3])[:-1] + b"\x00" + frame(12, [1, 2, 3, 4]) + b"\x5a\xa5"),
        "corrupted_then_good": receiver([], frame(5, b"ZK3")[:4] + b"X" + frame(5, b"ZK3")[5:] + frame(2)),
        "timeout_then_ack": receiver([0x06] + IDLE_TICKS + [0x05], b"\xa5\x05\x08abc" + frame(2)),
        "flush_midway": receiver([0x08, 0xC3, 0x3F], frame(19, [9] * 7) + frame(2) + frame(3)),
        "long_version": receiver([0x3F], frame(5, bytes(range(255)))),
    },
    "fuzz_csv_reader": {
        "defaults": b';"\x00a;b;c\r\na;;c\r\n;a\r\na;b;\r\n',
        "blanks": b';"\x00  a ; b\r\n\t \r\n',
        "quoted": b';"\x00"x;y";z\r\n"";x\r\n"a"";b"\r\n"a""";b\r\n"a""""b"\r\na"b;c\r\n"ab"c;d\r\n',
        "header_lookup": b';"\x01name;wert\na;1\nb;2\n',
        "empty_first_line": b';"\x00\r\nx;y\r\n',
        "add_value_names": b';"\x02x;y\n\na;b;c\n',
        "drop_second": b';"\x04a;b;c\nd;e\n',
        "comma_single_quote": b",'\x01'x,y',z\r\n'a''b',c\r\n",
        "tab_separator": b"\t\"\x00a\tb\t\"c\td\"\r\n\t\t\r\n",
        "quote_is_separator": b";;\x00a;b;;c\r\n",
        "cr_only_lines": b';"\x00a;b\rc;d\r\re\r',
        "windows1252_utf8": b';"\x00\xe4\xf6\xfc;\x80;\xc3\xa4\r\n\xe2\x82\xac;x\r\n',
        "konfig_line": b';"\x00' + EXAMPLE_LINE,
        "unterminated_quote": b';"\x00"abc;def\r\n"\r\n"";\r\n',
    },
    "fuzz_konfig_load": {
        "example_line": EXAMPLE_LINE,
        "example_without_line_break": EXAMPLE_LINE.rstrip(b"\r\n"),
        "empty": b"",
        "blank_lines": b"\r\n  \r\n\t\r\n",
        "leading_blank_lines_two_lines": b"\r\n\r\n" + EXAMPLE_LINE + b"1;2;3\r\n",
        "fields_41": b";".join(b"26" for _ in range(41)) + b"\r\n",
        "quoted_and_blank_digits": EXAMPLE_LINE.replace(b"26;", b'"26"; ', 3),
        "blank_after_digits": EXAMPLE_LINE.replace(b"26;0;0;", b"26 ;0;0;", 1),
        "threshold_200": EXAMPLE_LINE.replace(b";50;", b";200;", 1),
        "letters": b"a;b;c\r\n",
        "utf8_bom": b"\xef\xbb\xbf" + EXAMPLE_LINE,
        "utf16le_bom": b"\xff\xfe" + EXAMPLE_LINE.decode().encode("utf-16-le"),
        "extra_fields_and_signs": EXAMPLE_LINE.rstrip(b"\r\n") + b";+1;-2;99999999999\r\n",
        "lf_only": EXAMPLE_LINE.replace(b"\r\n", b"\n"),
    },
}

for target, files in seeds.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
