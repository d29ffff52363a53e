#!/usr/bin/python3
"""Writes one wide sheet of numbers only: ROWS x COLUMNS cells (2,000 x 2,000 by default), whole
numbers and decimals in turn, so the sheet part is all cell tags and values and the workbook has
no shared strings. Uses Debian's python3-xlsxwriter (constant-memory mode).

    generate_wide.py OUT.xlsx [--rows N] [--columns N]"""
import argparse
import os

import xlsxwriter

parser = argparse.ArgumentParser()
parser.add_argument("out")
parser.add_argument("--rows", type=int, default=2000)
parser.add_argument("--columns", type=int, default=2000)
args = parser.parse_args()

os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
book = xlsxwriter.Workbook(args.out, {"constant_memory": True})
sheet = book.add_worksheet("Numbers")
for r in range(args.rows):
    base = r * args.columns
    sheet.write_row(r, 0, [(base + c) if c % 2 == 0 else (base + c) / 8 + 0.01 for c in range(args.columns)])
book.close()
