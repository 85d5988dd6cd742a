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


def scrambled_line(plain):
    """A line of "TOWNS.ND" in its stored form (the transform is its own inverse)."""
    b = bytearray(plain.encode("utf-8"))
    for i, c in enumerate(b):
        if 0x20 <= c <= 0x7E:
            k = (37 * i + 11) % 95
            b[i] = 0x20 + (k + 95 - (c - 0x20)) % 95
    return bytes(b)


def atlas(sections, extra_header=(), header=None):
    """A town file: one header line per section with its line numbers (or the header given), then
    the sections."""
    lines = []
    if header is None:
        first = len(sections) + len(extra_header)
        header = []
        for name, body in sections:
            header.append("%s@%d@%d" % (name, first, first + len(body)))
            first += len(body)
    lines += header + list(extra_header)
    for _, body in sections:
        lines += body
    return b"".join(scrambled_line(l) + b"\r\n" for l in lines)


def mask_value(states):
    return ",".join(str(v) for v in states) + ","


def rules_file(section="RRULERSHIP"):
    rules = {1: "4,", 2: "3,", 3: "2,", 4: "1,", 5: "0,", 6: "2,", 7: "3,", 8: "9,", 9: "5,", 10: "6,",
             11: "7,", 12: "8,"}
    text = "[%s]\r\n" % section
    for n in range(1, 13):
        text += "Array_Of_Rules_Zodiak%d=%s\r\n" % (n, rules[n])
        text += "Array_Of_Exalt_Zodiak%d=%s\r\n" % (n, "*" if n in (3, 9) else "5,8,")
        text += "Array_Of_Isgnanie_Zodiak%d=6,\r\n" % n
        text += "Array_Of_Depression_Zodiak%d=4,\r\n" % n
        text += "Array_Of_Dominant_Zodiak_Single%d=%s\r\n" % (n, rules[n].rstrip(","))
    return text.encode("ascii")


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
    towns = [("Russia.tww", ["[$COUNTRY=Russia]", "\x01Russia", "Moscow 55N4500 37E3500@TIME",
                             "Tula 54N1214 37E3651 3E00", "[$TIME]", "TIME=3E00ST,3/31/1981 3E00SZ"]),
             ("Nord.tww", ["[$COUNTRY=Land@X]", "\x01North@East", "Town 1N00 1E00"]),
             ("Br.tww", ["[$COUNTRY=Land@X]", "\x01[Bracket] region", "Town 1N00 1E00"]),
             ("Own.tww", ["\x03A]B[C", "Town 1N00 1E00"]),
             ("towns.ndx", ["[$COUNTRY=Skipped]", "\x01Skipped"]),
             ("Empty.tww", [])]
    s["atlasfiles"] = {
        "fixture.nd": atlas(towns, extra_header=["a note with [$ inside"]),
        "same_name_twice.nd": atlas([("Twice", ["One", "Town 1N00 1E00"]), ("Twice", ["Two", "Town 2N00 2E00"])]),
        "damaged_header.nd": atlas(towns[:1], header=["Russia.tww@x@5", "Other@1"]),
        "bracket_section.nd": atlas([("A[1].tww", ["A", "Town 1N00 1E00"])]),
        "past_the_end.nd": atlas([], header=["Top@0@2", "Tail@3@99", "[$START]", "Town 1N00 1E00"]),
        "index.ndx": b"stray@x.tww\r\n[Russia]\r\nRussia@Russia.tww\r\n[Un[ited] K]\nA@b\n",
        "empty_lines.nd": b"\n" * 64 + b"\r\n" * 64,
        "empty.nd": b"",
    }
    planets = [1] * 10 + [0] * 30
    houses = [0] * 18 + [1] + [9] * 8 + [1] + [9] * 2 + [0] * 10
    s["masks"] = {
        "masks.msk": cp1251("[Planets]\r\nMASKA=%s\r\n[Empty]\r\n[Name]a=1\r\n[Дома]\r\nMASKA=%s\r\n"
                            % (mask_value(planets), mask_value(houses))),
        "names.msk": cp1251("[ Spaced ]\r\nMASKA=1,\r\n[A[B]\r\nMASKA=9,9,\r\n[planets]\r\nMASKA=1,abc,3\r\n"
                            "[PLANETS]\r\nMASKA=2,\r\n[Ёлка]\r\n[]\r\nMASKA=70000,-1,\r\n"),
        "empty.msk": b"",
    }
    s["rulership"] = {
        "modern.rlsh": rules_file(),
        "partial.rlsh": b"[Other]\r\nKeep=1\r\n[RRULERSHIP]\r\nArray_Of_Rules_Zodiak1=2,3,\r\n[Empty]\r\n",
        "outside.rlsh": b"[rrulership]\nArray_Of_Rules_Zodiak2=3,18,151,\nArray_Of_Exalt_Zodiak2=*\n"
                        b"Array_Of_Dominant_Zodiak_Single2=12\nArray_Of_Dominant_Zodiak_Single3=-1\n",
        "empty.rlsh": b"",
    }
    s["profiles"] = {
        "profile.als": b"[OPTIONS]\r\nTmeStep=3\r\nTimeSpan=730,5\r\n[T]\r\nUse=0\r\nScan_Orb_0_0=2.5\r\n"
                       b"Scan_Aspects=1,2,3,\r\nScan_Situation=1,2,5,\r\nScan_Maska=1,1,1,1,1,1,1,\r\n"
                       b"[M]\r\nScan_Maska=1,1,1,\r\n[Mine]\r\nNote=kept\r\n[Empty]\r\n",
        "ranges.als": b"[OPTIONS]\nTmeStep=-1\nTimeSpan=1e300\n[P]\nScan_Orb_1_5=-1\nScan_Aspects=*\n",
        "nan.als": b"[OPTIONS]\nTmeStep=12\nTimeSpan=nan\n[t]\nScan_Orb_0_0=0,0000000000001\n",
        "empty.als": b"",
    }
    s["techniques_rewrite"] = dict(s["techniques"])
    s["techniques_rewrite"]["empty_sections.scn"] = (
        b"[Empty]\n[T]\nName=Transits\nKind=0\nTimeConv=SIMPLE_RATIO\nAdditionalR=1\nAdditionalI=0\n"
        b"TransitCoordFrom=1\nCuspFromObj=-1\n[Name]a=1\n[No Kind]\nName=X\n"
        b"[M]\nName=Point\nKind=3\nMPKind=0\nMPBeginPoint=0\nMPDegrPerYear=1\nUse=0\n")
    every_byte = bytes(c for c in range(256) if c not in (10, 13))
    s["notes"] = {
        "notes.nts": cp1251("Родился в Туле\r\nLine 2\r\n"),
        "no_break_space.nts": b"a\xa0b\r\n",
        "trailing_empty_lines.nts": b"a\r\n\r\n\r\n",
        "one_empty_line.nts": b"\r\n",
        "other_line_ends.nts": b"x\ny\rz",
        "every_byte.nts": every_byte + b"\r\n",
        "utf8.nts": "Zoë Müller 😀 Ёлка\r\n".encode("utf-8"),
        "empty.nts": b"",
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
