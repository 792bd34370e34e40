"""The eleven built-in languages: resource name, line 0 and line count."""
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
LANG = ROOT / "src" / "i18n" / "lang"

FILLER = "—"   # text of a line no part of the program uses
MAX_LEN = 120

# resource name: (language index, line 0, number of lines, translation file code)
# The translation of a language is tools/texts/used_<code>.tsv.
LANGUAGES = {
    "rus": (0, "Russian ( Русский )", 1369, "ru"),
    "eng": (1, "English ( Английский )", 1369, "en"),
    "bel": (2, "Belarussian ( Беларускi )", 1369, "be"),
    "mongol": (3, "Mongolian ( Монгол хэл )", 1369, "mn"),
    "pl": (4, "Polska ( Polski )", 1369, "pl"),
    "uzb": (5, "Uzbek ( Ўзбекча )", 1369, "uz"),
    "ukr": (6, "Ukraine ( Український )", 1369, "uk"),
    "bg": (7, "Български ( Bulgarian )", 1369, "bg"),
    "kz": (8, "Kazakh ( Қазақ )", 1369, "kk"),
    "az": (9, "Azerbaijani ( Azərbaycanca )", 1369, "az"),
    "ge": (10, "Georgian ( ქართული )", 1375, "ka"),
}


def read_tsv(path):
    """number -> text from a number<TAB>text file (# starts a comment line)."""
    out = {}
    for no, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip() or raw.startswith("#"):
            continue
        num, sep, text = raw.partition("\t")
        if not sep:
            raise ValueError(f"{path}:{no}: no TAB between number and text")
        text = text.split("\t")[0]
        out[int(num)] = text
    return out


def read_numbers(path):
    return [int(l) for l in Path(path).read_text(encoding="utf-8").splitlines()
            if l.strip() and not l.startswith("#")]


def read_limits(path):
    out = {}
    for l in Path(path).read_text(encoding="utf-8").splitlines():
        if l.strip() and not l.startswith("#"):
            n, m = l.split("\t")
            out[int(n)] = int(m)
    return out


def decode_lng(data):
    """Lines of a language file as the program reads them."""
    if data[:2] == b"\xff\xfe":
        data = data[2:]
    if len(data) % 2:
        data = data[:-1]
    units = [int.from_bytes(data[i:i + 2], "little") for i in range(0, len(data), 2)]
    lines, cur, i = [], [], 0
    while i < len(units):
        u = units[i]
        if u == 0x0D:
            lines.append(cur); cur = []
            if i + 1 < len(units) and units[i + 1] == 0x0A:
                i += 1
        elif u == 0x0A:
            lines.append(cur); cur = []
        else:
            cur.append(u)
        i += 1
    if cur:
        lines.append(cur)
    # code units back to text; lone surrogates stay visible as escapes
    return [b"".join(u.to_bytes(2, "little") for u in l).decode("utf-16-le", "backslashreplace")
            for l in lines]


def encode_lng(lines):
    return b"\xff\xfe" + "".join(l + "\r\n" for l in lines).encode("utf-16-le")
