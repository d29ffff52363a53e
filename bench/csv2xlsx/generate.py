#!/usr/bin/env python3
"""Inputs for the CSV-to-XLSX benchmark, each in its own folder under OUT:

  big_utf8/, big_gbk/  one file of ROWS x 10 columns (numbers, Chinese and ASCII text, quoted
                       fields with commas, quotes and line breaks), in UTF-8 and in GBK
  small/               200 files of 20 such rows in four sub-folders
  small_one/           one file holding the same 4,000 rows (the baseline for per-file cost)
  huge/                with --huge: one UTF-8 file of about 1 GiB (1,000,000 rows of ~1 KiB,
                       inside the sheet's row limit) for the peak-memory check

usage: generate.py OUT [ROWS] [--huge]"""
import csv
import os
import random
import sys

WORDS = ["北京", "上海", "销售部", "财务", "张三", "李四", "合计", "备注", "Apple", "order",
         "total", "Zhang", "invoice", "描述文本", "客户名称"]


def row(rng, i):
    return [
        str(i),
        f"{rng.uniform(0, 1e6):.2f}",
        str(rng.randint(-10**9, 10**9)),
        rng.choice(WORDS) + rng.choice(WORDS),
        "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(3, 12))),
        rng.choice(WORDS) + ", " + rng.choice(WORDS),          # quoted: comma
        'say "' + rng.choice(WORDS) + '"',                      # quoted: quotes
        rng.choice(WORDS) + "\n" + rng.choice(WORDS) if i % 10 == 0 else rng.choice(WORDS),
        f"2024-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}",
        rng.choice(WORDS) * rng.randint(1, 4),
    ]


def write(path, rows, encoding):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding=encoding, newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)


def write_huge(path, rng):
    # 1,000,000 rows of about 1 KiB: a pool of wide rows, each written with its own number.
    pool = []
    for i in range(2000):
        cells = row(rng, i)[1:]
        pool.append(",".join(
            '"' + c.replace('"', '""') + '"' if any(x in c for x in ',"\n') else c
            for c in cells + [cells[8] * 8, cells[3] * 30]))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        for i in range(1_000_000):
            f.write(f"{i},{pool[i % 2000]}{rng.choice(WORDS) * 88}\n")


def main():
    args = [a for a in sys.argv[1:] if a != "--huge"]
    out = args[0]
    count = int(args[1]) if len(args) > 1 else 200_000
    rng = random.Random(7)
    rows = [row(rng, i) for i in range(count)]
    write(os.path.join(out, "big_utf8", "data.csv"), rows, "utf-8")
    write(os.path.join(out, "big_gbk", "data.csv"), rows, "gbk")
    small = [[row(rng, i) for i in range(20)] for _ in range(200)]
    for n, rows_of_file in enumerate(small):
        write(os.path.join(out, "small", f"d{n // 50}", f"f{n}.csv"), rows_of_file, "utf-8")
    write(os.path.join(out, "small_one", "all.csv"), [r for f in small for r in f], "utf-8")
    if "--huge" in sys.argv:
        write_huge(os.path.join(out, "huge", "huge.csv"), rng)


if __name__ == "__main__":
    main()
