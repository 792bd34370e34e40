#!/usr/bin/env python3
"""Builds a built-in table src/i18n/lang/<lang>.lng from its translation.

    python3 tools/texts/build_table.py LANG [TSV]

LANG is the resource name (rus, eng, bel, mongol, pl, uzb, ukr, bg, kz, az,
ge); TSV defaults to tools/texts/used_<code>.tsv (ru, en, be, mn, pl, uz, uk,
bg, kk, az, ka: the codes in langs.py) and holds number<TAB>text for
every number in src/i18n/lang/used_numbers.txt. Line 0 is the language's
name; every other line gets the neutral filler. The file is UTF-16LE with
FF FE and CR LF, 1369 lines (Georgian 1375). Afterwards the resource list
src/i18n/lang.qrc is rewritten to hold every .lng present, and the table is
checked with check_table.py.
"""
import sys

from langs import FILLER, LANG, LANGUAGES, ROOT, encode_lng, read_numbers, read_tsv
import check_table


def write_qrc():
    files = sorted(p.name for p in LANG.glob("*.lng"))
    body = "".join(f"        <file>lang/{f}</file>\n" for f in files)
    qrc = ('<!DOCTYPE RCC>\n<RCC version="1.0">\n    <qresource prefix="/kirvo">\n'
           + body
           + "        <file>lang/used_numbers.txt</file>\n"
           + "        <file>lang/max_lengths.txt</file>\n"
           + "    </qresource>\n</RCC>\n")
    (ROOT / "src" / "i18n" / "lang.qrc").write_text(qrc, encoding="utf-8")


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in LANGUAGES:
        print(__doc__, file=sys.stderr)
        return 2
    lang = sys.argv[1]
    _, name, count, code = LANGUAGES[lang]
    tsv = sys.argv[2] if len(sys.argv) > 2 else str(ROOT / "tools" / "texts" / f"used_{code}.tsv")
    texts = read_tsv(tsv)
    used = read_numbers(LANG / "used_numbers.txt")
    missing = [n for n in used if n not in texts]
    if missing:
        print(f"{tsv}: no text for {len(missing)} used number(s): {missing[:20]}", file=sys.stderr)
        return 1
    extra = sorted(set(texts) - set(used))
    if extra:
        print(f"{tsv}: numbers not used by the program: {extra[:20]}", file=sys.stderr)
        return 1
    lines = [name] + [texts.get(n, FILLER) for n in range(1, count)]
    out = LANG / f"{lang}.lng"
    out.write_bytes(encode_lng(lines))
    write_qrc()
    print(f"wrote {out.relative_to(ROOT)} ({len(lines)} lines)")
    return check_table.check(out, lang)


if __name__ == "__main__":
    sys.exit(main())
