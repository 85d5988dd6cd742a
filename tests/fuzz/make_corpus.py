#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz entry points (tests/fuzz/corpus/<entry>/): small files of
every kind, and the damaged and hostile inputs that chart files and outside files must survive.
Run it from anywhere; it writes the same bytes each time."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def cp1251(text):
    return text.encode("cp1251")


def cp866(text):
    return text.encode("cp866")


def short(text_bytes, max_len):
    """A length-prefixed field of 1 + max_len bytes."""
    return bytes([len(text_bytes)]) + text_bytes + bytes(max_len - len(text_bytes))


def db_record(name="Тест", year=1990, month=3, day=5, time=14.30, zone=3.0, place="Москва",
              lat=55.45, lon=37.35, height=0.0, loaded=1, status=0, address="ул. Ленина, 1",
              more="тел. 123\r"):
    b = struct.pack("<hhh", year, month, day) + struct.pack("<dd", time, zone)
    b += short(cp1251(place), 78) + struct.pack("<ddd", lat, lon, height)
    b += short(cp1251(name), 100) + bytes([loaded, status])
    more_bytes = cp1251(more)
    b += short(cp1251(address), 70) + more_bytes + bytes(70 - len(more_bytes))
    assert len(b) == 369
    return b


def scrambled(record):
    b = bytearray(record)
    key = 0xA7
    for i in range(228):
        b[i] ^= key
        key = (key * 13 + 0x35) & 0xFF
    more = bytes(record[299:369])
    b[299:369] = (b"\x1bORVSCR\x1b" + more)[:70]
    return bytes(b)


def tsj_record(name, year=1990, month=3, day=5, seconds=14 * 3600 + 30 * 60, zone_min=-180,
               lat_sec=200700, lon_sec=-135300):
    b = bytearray(227)
    b[0], b[1] = month, day
    struct.pack_into("<h", b, 2, year)
    struct.pack_into("<i", b, 4, seconds)
    struct.pack_into("<h", b, 8, zone_min)
    struct.pack_into("<i", b, 10, lat_sec)
    struct.pack_into("<i", b, 14, lon_sec)
    b[18] = ord("K")
    field = cp1251(name)[:25]
    field = field + (b"\0" if len(field) < 25 else b"")
    b[19:19 + 25] = (field + b" " * 25)[:25]
    return bytes(b)


def link_record(year=1990, month=12, day=25, time=14.30, zone=3.0, place="Москва", lat=55.45,
                lon=37.35, height=150.0, name="Иван"):
    b = struct.pack("<iii", year, month, day) + struct.pack("<dd", time, zone)
    b += short(cp1251(place), 78) + struct.pack("<ddd", lat, lon, height)
    b += short(cp1251(name), 255)
    assert len(b) == 387
    return b


def answer(place="Москва", zone=3.0, lat=55.45, lon=37.35, length=None):
    p = cp1251(place)
    b = bytes([len(p) if length is None else length]) + p + bytes(100 - len(p))
    return b + struct.pack("<ddd", zone, lat, lon)


def unstorable_chart(seed):
    """The seed with the bytes that make the place and the name of the chart the entry points add
    (bytes 0..30 are its moment): place "a", a zero byte, "b"; name "a", a zero byte, "№". No
    Windows-1251 field holds a zero byte (it ends the text), and the DOS page has no "№": every
    kind refuses that chart."""
    b = bytearray(seed)
    b[31:39] = b"\x03a\x00b\x03a\x00\xb9"
    return bytes(b)


def seeds():
    s = {}
    # ".DDD" files: the writer's own form, the line ends, and lines a formatter would change.
    kept = ["April 31.4.1990.12:0000", "Month70 70.12.1990.12:0000", "Year0 1.1.0.12:0000",
            "Late 1.1.2000.24:3000", "Ancient 15.3.-5000.12:0000",
            "Ivan 25.12.1990.14:30 (55.45N, 37.35E) born in Moscow",
            "Long 1.1.2000.12:0000 " + "x" * 300]
    s["chartfile_ddd"] = {
        "written.ddd": cp866("Тест 5.3.1990.14:3000(55.4500,37.3500)\r\nАнна_Ли 1.1.2000.9:0000\r\n"),
        "cr_only.ddd": b"A 1.1.2000.12:0000\rB 2.2.2001.12:0000\r",
        "lf_unterminated.ddd": b"A 1.1.2000.12:0000\nB 2.2.2001.12:0000",
        "mixed_ends.ddd": b"A 1.1.2000\rB 2.2.2001\r\nC 3.3.2002\n\n\r\r\n",
        "untouched.ddd": ("\r\n".join(kept) + "\r\n").encode("ascii"),
        "unreadable.ddd": b"Bad \xb0\xb1 99.x.1990 (garbage\r\n\r\nOpen 1.2.2000 (10.3N, 20.4E\r\n",
        "letters_f0_f7.ddd": b"\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7 1.1.2000.12:0000\r\n",
        "blank_lines.ddd": b"\r\n\r\n",
        "unstorable_chart.ddd": unstorable_chart(cp866("Тест 5.3.1990.14:3000(55.4500,37.3500)\r\n" * 2)),
        "empty.ddd": b"",
    }
    plain = db_record()
    gone = db_record(name="Gone", status=6)
    other = db_record(name="Сёма", year=-500, month=7, day=1, time=6.0, zone=-4.3, place="Lima",
                      lat=-12.03, lon=-77.0230, loaded=0)
    s["chartfile_qvm"] = {
        "two.qvm": plain + other,
        "deleted_and_tail.qvm": plain + gone + b"\xab" * 10,
        "scrambled.qvm": scrambled(plain) + other,
        "long_lengths.qvm": plain[:22] + b"\xff" + plain[23:125] + b"\xff" + plain[126:],
        "unstorable_chart.qvm": unstorable_chart(plain + other),
        "empty.qvm": b"",
    }
    s["chartfile_wdd"] = {
        "two.wdd": plain[:228] + other[:228],
        "deleted_and_tail.wdd": plain[:228] + gone[:228] + b"\x01\x02\x03",
        "unstorable_chart.wdd": unstorable_chart(plain[:228] + other[:228]),
        "empty.wdd": b"",
    }
    s["chartfile_tsj"] = {
        "two.tsj": tsj_record("Тест") + tsj_record("Two", year=-3, month=1, day=2, seconds=0,
                                                  zone_min=60, lat_sec=-200730, lon_sec=-3600),
        "name_of_25.tsj": tsj_record("ABCDEFGHIJKLMNOPQRSTUVWXY") + tsj_record("Short"),
        "negative_time.tsj": tsj_record("Night", seconds=-1800) + tsj_record("Other"),
        "unstorable_chart.tsj": unstorable_chart(tsj_record("Тест") + tsj_record("Other")),
        "empty.tsj": b"",
    }
    s["favorites"] = {
        "favorites.qvm": plain + other,
        "deleted.qvm": gone + plain + b"\x00" * 7,
        "unstorable_chart.qvm": unstorable_chart(plain + other),
        "empty.qvm": b"",
    }
    settings = ("[ZODIAC]\r\nDet_0_12_or_0_24=1\r\nObjectFonts0=F_Ch:91,F_Size:34,F_Color:37119,fsBold\r\n"
                "ColorsColor_SkyColor=$FFFFFFFF\r\n[CALCULATION]\r\nHouse_System=1\r\n"
                "Array_Of_Rules_Zodiak1=4,,7, x\r\nAspects_Set=1,2,3,\r\nDeclinationOrbis=1,5\r\n"
                "AutoSave_Natal_Chart=1\r\n[AST1]\r\nAstName=Иван\r\nIYear=1990\r\nAST1_MASKA=1,1,9,abc,\r\n"
                "[TIME_ZONE]\r\nDefaultPlace = Moscow \r\nDefaultDGreen=3\r\n")
    s["ini"] = {
        "settings.ini": cp1251(settings),
        "trimmed.ini": b"[OPTIONS]\nPlace = Moscow \nScale_Font_To = 120\t\nD_Data_SaveDrive=C\n",
        "int64.ini": b"[T]\r\nKind=4294967296\r\nK2=-2147483649\r\nK3=0x100000000\r\nK4=$FFFFFFFF\r\n",
        "sections.ini": cp1251("; comment\r\nbefore=1\r\n[A]\r\nk=1\r\n[a]\r\nk=2\r\n[Ёлка]\r\nx=1\r\n[ёЛКА]\r\ny=2\r\n[Empty]\r\n[Open\r\n=v\r\n"),
        "wheel.zdi": b"[ZOD_1]\r\nStyle=1\r\nR1=305\r\nFill_House=1\r\n[ZOD_2]\r\nR1=99999999999\r\n",
        "empty.ini": b"",
    }
    with open(os.path.join(HERE, "..", "..", "data", "OrvaS.scn"), "rb") as f:
        shipped = f.read()
    s["techniques"] = {
        "shipped.scn": shipped,
        "kind_int64.scn": b"[S]\nName=A\nKind=4294967296\nDegrPerYear=1\n" + shipped[:400],
        "blanks.scn": b"[T]\nName = Transit \nKind = 1\nDegrPerYear = 0\nSupportChart = 2\nUse = 1 \n",
        "empty.scn": b"",
    }
    good = link_record()
    s["linkfile"] = {
        "three.lnk": good + link_record(year=1980, name="Two") + link_record(year=2024, name="Transit"),
        "ranges.lnk": link_record(year=-5000) + link_record(year=2000000000) + link_record(lat=95.0),
        "huge_values.lnk": link_record(lat=1e300) + link_record(zone=1e6) + link_record(time=1e9),
        "calendar.lnk": link_record(year=1582, month=10, day=10) + link_record(year=1900, month=2, day=29)
                        + link_record(year=0),
        "extra_bytes.lnk": good * 3 + b"\x55" * 20,
        "short.lnk": good * 2,
    }
    s["answerfile"] = {
        "answer.$$$": answer(),
        "west.$$$": answer(place="Lima", zone=-5.0, lat=-12.03, lon=-77.0230),
        "damaged.$$$": answer(zone=float("nan")) ,
        "long_place.$$$": answer(length=200),
        "short.$$$": answer()[:60],
    }
    s["answerpipe"] = {
        "answer.txt": b"1000\n",
        "no_line_end.txt": b"1000",
        "blanks_crlf.txt": b" 1000 \r\n7\n1000\n",
        "not_numbers.txt": b"x\n12 34\n\n-5\n0x10\n$FF\n" + b"1" * 65 + b"\n1000\n",
        "yes.txt": b"1000\n" * 300,
        "zeros.bin": bytes(2000),
        "long_line.txt": b" " * 200 + b"1000\n",
    }
    return s


def main():
    # Inputs the fuzzers found ("found-*") stay beside the seeds.
    for entry, files in seeds().items():
        folder = os.path.join(CORPUS, entry)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
