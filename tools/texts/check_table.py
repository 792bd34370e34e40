#!/usr/bin/env python3
"""Checks a built-in table or language file the way the program and its
tests do.

    python3 tools/texts/check_table.py FILE.lng [LANG]

Reports the first line that is empty or longer than 120 characters (the
program refuses such a file with that line number), the line count, line 0,
used numbers left with the filler, texts longer than the caption that takes
them (src/i18n/lang/max_lengths.txt), and "%" signs or {placeholders} that
differ from the Russian line. LANG defaults to the file's name (eng.lng ->
eng). Exit status 0 when the file is fine.
"""
import re
import sys
from pathlib import Path

from langs import FILLER, LANG, LANGUAGES, MAX_LEN, decode_lng, read_limits, read_numbers

PLACEHOLDER = re.compile(r"%[A-Za-z0-9]?|\{[^}]*\}")


def check(path, lang=None):
    path = Path(path)
    lang = lang or path.stem
    lines = decode_lng(path.read_bytes())
    errors, warnings = [], []
    if not lines:
        errors.append("line 1: the file holds no line")
    for i, l in enumerate(lines):
        if not l or len(l) > MAX_LEN:
            errors.append(f"line {i + 1} (text {i}): {len(l)} characters; the program refuses the file here")
            break
    used = read_numbers(LANG / "used_numbers.txt")
    limits = read_limits(LANG / "max_lengths.txt")
    if lang in LANGUAGES:
        _, name, count, _ = LANGUAGES[lang]
        if len(lines) != count:
            errors.append(f"{len(lines)} lines, a built-in table has {count}")
        if lines and lines[0] != name:
            errors.append(f"line 0 is {lines[0]!r}, expected {name!r}")
    elif len(lines) < 1369:
        warnings.append(f"{len(lines)} lines: texts {len(lines)} and above will be empty")
    russian = None
    rus_path = LANG / "rus.lng"
    if rus_path.exists():
        russian = decode_lng(rus_path.read_bytes())
    for n in used:
        if n >= len(lines):
            errors.append(f"text {n}: missing")
            continue
        t = lines[n]
        if lang != "rus" and t == FILLER:
            errors.append(f"text {n}: still the filler")
        if n in limits and len(t) > limits[n]:
            errors.append(f"text {n}: {len(t)} characters, its caption takes {limits[n]}: {t!r}")
        if russian is not None and n < len(russian):
            if sorted(PLACEHOLDER.findall(t)) != sorted(PLACEHOLDER.findall(russian[n])):
                errors.append(f"text {n}: % or placeholders differ from the Russian {russian[n]!r}: {t!r}")
    for e in errors:
        print(f"{path.name}: {e}", file=sys.stderr)
    for w in warnings:
        print(f"{path.name}: {w}", file=sys.stderr)
    if not errors:
        print(f"{path.name}: ok, {len(lines)} lines")
    return 1 if errors else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(check(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None))
