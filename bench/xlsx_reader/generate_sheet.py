#!/usr/bin/python3
"""Writes the benchmark workbook: one sheet "Data" of ROWS rows x 10 columns (numbers, dates,
ASCII and Chinese text, booleans) after a header row, the same rows as the xlsx2csv benchmark.

    generate_sheet.py OUT.xlsx [--rows N] [--inline]

Shared-strings mode by default; --inline writes every text as an inline string (XlsxWriter's
constant-memory mode). Uses Debian's python3-xlsxwriter."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "xlsx2csv"))
from generate_inputs import write_workbook  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("out")
parser.add_argument("--rows", type=int, default=500_000)
parser.add_argument("--inline", action="store_true")
args = parser.parse_args()

write_workbook(os.path.abspath(args.out), [("Data", args.rows)], inline=args.inline)
