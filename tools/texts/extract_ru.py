#!/usr/bin/env python3
"""Collects the Russian texts of the built-in table from a Markdown text
that quotes them beside their numbers, and writes the checked-in table
sources.

Run by a developer whenever that text changes:

    python3 tools/texts/extract_ru.py TEXTS.md

It reads every numbered text the Markdown file quotes (`text 67 "..."`,
`(419 "...")`, `"дням" (389)`, the action texts of the log report, ...),
adds tools/texts/manual_ru.tsv (captions given by control name only,
composed texts, resolved conflicts; it always wins), and writes

    tools/texts/used_ru.tsv          number<TAB>Russian text (used lines only)
    src/i18n/lang/used_numbers.txt   the numbers the program uses
    src/i18n/lang/filler_numbers.txt the lines no part of the program uses

Then tools/texts/build_table.py turns used_ru.tsv into src/i18n/lang/rus.lng.
Conflicting quotes of one number are printed; each must be settled in
manual_ru.tsv, or the script fails.
"""
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
LANG = ROOT / "src" / "i18n" / "lang"
LAST = 1368  # last text line of a built-in table

CYR = re.compile(r"[А-Яа-яЁё]")


def load_tsv(path):
    out = {}
    if not path.exists():
        return out
    for raw in path.read_text(encoding="utf-8").splitlines():
        if not raw.strip() or raw.startswith("#"):
            continue
        parts = raw.split("\t")
        out[int(parts[0])] = parts[1]
    return out


def action_text_numbers():
    """Action code -> text number of the log report."""
    m = {}
    for c in range(1, 53):
        m[c] = c + 540
    for c in range(53, 56):
        m[c] = c + 917
    for c in range(56, 65):
        m[c] = c + 905
    m[65] = 130
    m[66] = 1135
    m[67] = 1027
    for c in range(68, 71):
        m[c] = c + 983
    m[71] = 1059
    m[72] = 1109
    for c in range(73, 77):
        m[c] = c + 1058
    for c in range(77, 83):
        m[c] = c + 1088
    for c in (83, 84):
        m[c] = c + 1091
    m.update({85: 1182, 86: 1190, 87: 1209, 88: 1221, 89: 1239, 90: 1240, 92: 1061,
              93: 1261, 94: 1262, 95: 1265, 96: 1268, 97: 1273, 98: 1274, 99: 1275,
              100: 1283})
    for c in range(101, 106):
        m[c] = c + 1205
    return m


# Limits of the dialogs that set their captions with GetTextMax.
DIALOG_LIMITS = {
    # derived texts of the caption pass
    **{n: 30 for n in range(22, 41)}, 906: 40,
    # period dialog: title, labels, radio and check boxes, buttons
    355: 30, 356: 10, 357: 9, 233: 30, 389: 25, 390: 25, 391: 25, 514: 25, 1140: 25,
    1141: 25, 515: 25, 865: 25, 261: 12, 262: 12,
    # card entry dialog labels
    448: 20, 444: 20, 446: 20, 61: 15, 1083: 25,
    # closing dialog: title and labels
    19: 30, 498: 50, 508: 40,
}


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: extract_ru.py TEXTS.md\n"
                 "  TEXTS.md: a Markdown text that quotes the program's Russian texts\n"
                 "  beside their numbers (text 67 \"...\", (419 \"...\"), \"...\" (389))")
    source = Path(sys.argv[1])
    text = source.read_text(encoding="utf-8")
    lines = text.splitlines()

    found = {}   # number -> {text: [line numbers]}
    used = set()

    def add(n, q, ln):
        n = int(n)
        used.add(n)
        if q is not None:
            found.setdefault(n, {}).setdefault(q, []).append(ln)

    action_line = None
    for i, line in enumerate(lines, 1):
        if "In the Russian table: 1 \"" in line:
            action_line = (i, line)
            continue
        # text 67 "...", texts 22 to 33 ..., label 1101 "...", hint text 1222 "..."
        for m in re.finditer(r"\b[Tt]exts? (\d{1,4})(?: \"([^\"]+)\")?", line):
            add(m.group(1), m.group(2), i)
        # (419 "..."), | 496 "...", 356 "С", 357 "по", then 325 "секунд"
        for m in re.finditer(r"(?<![\w.\"'])(\d{2,4}) \"([^\"]+)\"", line):
            # action codes and log entries are no text numbers
            if re.search(r"\b(?:actions?|entry|entries|codes?) (?:\d+ \"[^\"]*\" and )?\Z",
                         line[: m.start()]):
                continue
            if CYR.search(m.group(2)):
                add(m.group(1), m.group(2), i)
        # "дням" (389), "Список Дисконтных Карт" (text 1111)
        for m in re.finditer(r"\"([^\"]+)\" \((?:text )?(\d{2,4})\)", line):
            # not a limit after a numbered text: code text 448 "Код Карты" (20)
            if re.search(r"\d \Z", line[: m.start()]):
                continue
            if CYR.search(m.group(1)):
                add(m.group(2), m.group(1), i)
        # ranges and lists of numbers: texts 22 to 33, texts 1287 and 1150,
        # texts 1140, 389, 390, 391
        for m in re.finditer(r"\b[Tt]exts (\d{1,4}) to (\d{1,4})", line):
            for n in range(int(m.group(1)), int(m.group(2)) + 1):
                add(n, None, i)
        for m in re.finditer(r"\b[Tt]exts ((?:\d{1,4}, )*\d{1,4}(?:,? and \d{1,4})?)", line):
            for n in re.findall(r"\d{1,4}", m.group(1)):
                add(n, None, i)
        # caption pass entries: 146/20, 1114/15*
        if re.match(r"^- [^:]+: \d+/\d+", line) or "hints (70 each)" in line:
            for m in re.finditer(r"\b(\d{1,4})/\d{1,3}\b", line):
                add(m.group(1), None, i)
            for m in re.finditer(r"`[A-Za-z_0-9]+` (\d{2,4})\b", line):
                add(m.group(1), None, i)
        # report column titles: "Nk_Kod" 448
        for m in re.finditer(r"\"[A-Za-z_]+\" (\d{1,4})\b", line):
            if "column titles" in line:
                add(m.group(1), None, i)
        # buttons of dialogs: `Button_OK` (261)
        for m in re.finditer(r"`[A-Za-z_0-9]+` \((\d{2,4})\)", line):
            add(m.group(1), None, i)
        # grouping words appended to a report name: 389, 390, ... or 1141 for codes
        m = re.search(r"grouping word is appended to the report name: ([\d, or]+) for codes", line)
        if m:
            for n in re.findall(r"\d+", m.group(1)):
                add(n, None, i)

    # The log report's action texts: code list in Russian, numbers by formula.
    if action_line:
        i, line = action_line
        body = line.split("In the Russian table:", 1)[1]
        numbers = action_text_numbers()
        for m in re.finditer(r"(\d{1,3}) \"([^\"]+)\"", body):
            c = int(m.group(1))
            add(numbers[c], m.group(2), i)

    # Longest text each number may hold where a caption takes it: the caption
    # pass (number/maximum) and the dialogs that fetch with a limit.
    limits = dict(DIALOG_LIMITS)
    for ln in lines:
        if (re.match(r"^- [^:]+: \d+/\d+", ln) or ln.startswith("- Welcome page: ")
                or "hints (70 each)" in ln):
            for m in re.finditer(r"\b(\d{1,4})/(\d{1,3})\b", ln):
                n, mx = int(m.group(1)), int(m.group(2))
                limits[n] = min(mx, limits.get(n, mx))
            for m in re.finditer(r"`[A-Za-z_0-9]+` (\d{2,4})\b", ln):
                if "hints (70 each)" in ln:
                    n = int(m.group(1))
                    limits[n] = min(70, limits.get(n, 70))

    manual = load_tsv(HERE / "manual_ru.tsv")
    used |= set(manual)
    used = {n for n in used if 1 <= n <= LAST}

    table = {}
    problems = []
    for n in sorted(used):
        if n in manual:
            table[n] = manual[n]
            continue
        quotes = found.get(n, {})
        if not quotes:
            problems.append(f"text {n}: used but never quoted; add it to manual_ru.tsv")
            continue
        if len(quotes) > 1:
            desc = "; ".join(f'"{q}" (lines {",".join(map(str, ls))})' for q, ls in quotes.items())
            problems.append(f"text {n}: conflicting quotes {desc}; settle it in manual_ru.tsv")
            continue
        table[n] = next(iter(quotes))

    for n, t in table.items():
        if not t or len(t) > min(120, limits.get(n, 120)):
            problems.append(f"text {n}: length {len(t)} outside 1 to {limits.get(n, 120)}")
    if problems:
        print("\n".join(problems), file=sys.stderr)
        print(f"{len(problems)} problem(s)", file=sys.stderr)
        return 1

    with open(HERE / "used_ru.tsv", "w", encoding="utf-8", newline="\n") as f:
        f.write("# number<TAB>Russian text; generated by extract_ru.py, do not edit\n")
        for n in sorted(table):
            f.write(f"{n}\t{table[n]}\n")
    (LANG / "used_numbers.txt").write_text(
        "# Text numbers the program uses (one a line); generated by tools/texts/extract_ru.py\n"
        + "".join(f"{n}\n" for n in sorted(table)), encoding="utf-8")
    (LANG / "max_lengths.txt").write_text(
        "# number<TAB>longest text a caption takes from that line; generated by\n"
        "# tools/texts/extract_ru.py. Longer texts are cut or stop the caption pass.\n"
        + "".join(f"{n}\t{limits[n]}\n" for n in sorted(limits) if n in table), encoding="utf-8")
    filler = [n for n in range(1, LAST + 1) if n not in table]
    (LANG / "filler_numbers.txt").write_text(
        "# Text lines no part of the program uses; they hold a neutral filler.\n"
        "# The Georgian table also has the unused lines 1369 to 1374.\n"
        + "".join(f"{n}\n" for n in filler), encoding="utf-8")
    print(f"{len(table)} used texts, {len(filler)} filler lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
