#!/usr/bin/python3
"""Our encoding detection beside uchardet (given the whole file), charset_normalizer and
chardet on the labelled CSV set (write_labelled_csv writes it). A peer's guess is right when
the file decoded in it (a byte-order mark dropped) is the text as written.

    cmake --build build --target write_labelled_csv
    build/bench/write_labelled_csv /tmp/labelled
    bench/encoding/compare.py /tmp/labelled
"""
import codecs
import collections
import csv
import pathlib
import subprocess
import sys

import chardet
import charset_normalizer


def decoded(data, name):
    if not name:
        return None
    try:
        codecs.lookup(name)
        text = data.decode(name)
    except (LookupError, UnicodeDecodeError):
        return None
    return text[1:] if text.startswith("\ufeff") else text


def uchardet_guess(path):
    out = subprocess.run(["uchardet", str(path)], capture_output=True, text=True).stdout.strip()
    return None if out in ("", "unknown") else out


def normalizer_guess(data):
    best = charset_normalizer.from_bytes(data).best()
    return best.encoding if best else None


def main():
    folder = pathlib.Path(sys.argv[1])
    peers = {
        "uchardet (whole file)": lambda path, data: uchardet_guess(path),
        "charset_normalizer": lambda path, data: normalizer_guess(data),
        "chardet": lambda path, data: chardet.detect(data)["encoding"],
    }
    rows = collections.OrderedDict()
    with open(folder / "labels.tsv", newline="", encoding="utf-8") as f:
        for label in csv.DictReader(f, delimiter="\t"):
            path = folder / label["file"]
            data = path.read_bytes()
            expected = (folder / (label["file"] + ".expected")).read_text(encoding="utf-8")
            row = rows.setdefault(label["label"], collections.Counter())
            for key in ("all", label["ours"]):
                row[key] += 1
            if int(label["bytes"]) >= 32 and label["ours"] == "wrong":
                row["wrong from 32 B"] += 1
            for name, guess in peers.items():
                if decoded(data, guess(path, data)) == expected:
                    row[name] += 1
    total = collections.Counter()
    for row in rows.values():
        total.update(row)
    rows["all"] = total
    print("| encoding | files | ours right | ours refused | ours silently wrong |"
          + "".join(f" {name} right |" for name in peers))
    print("|---" + "|---:" * (4 + len(peers)) + "|")
    for label, row in rows.items():
        print(f"| {label} | {row['all']} | {row['right']} | {row['refused']} | {row['wrong']} |"
              + "".join(f" {row[name]} |" for name in peers))


if __name__ == "__main__":
    main()
