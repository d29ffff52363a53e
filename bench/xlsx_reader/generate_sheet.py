#!/usr/bin/python3
"""Writes the benchmark workbook: one sheet of ROWS rows x 10 columns (numbers, dates, ASCII
and Chinese text, booleans) after a header row.

    generate_sheet.py OUT.xlsx [--rows N] [--inline]

Shared-strings mode by default; --inline writes every text as an inline string (XlsxWriter's
constant-memory mode). Uses Debian's python3-xlsxwriter."""
import argparse
import datetime

import xlsxwriter

parser = argparse.ArgumentParser()
parser.add_argument("out")
parser.add_argument("--rows", type=int, default=500_000)
parser.add_argument("--inline", action="store_true")
args = parser.parse_args()

book = xlsxwriter.Workbook(args.out, {"constant_memory": args.inline})
sheet = book.add_worksheet("Data")
date_format = book.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
sheet.write_row(0, 0, ["id", "amount", "when", "item", "名称", "code", "delta", "ratio", "note", "ok"])
start = datetime.datetime(2020, 1, 1)
for i in range(1, args.rows + 1):
    sheet.write_number(i, 0, i)
    sheet.write_number(i, 1, i * 1.25 + 0.1)
    sheet.write_datetime(i, 2, start + datetime.timedelta(minutes=7 * i), date_format)
    sheet.write_string(i, 3, f"item-{i % 1000}")
    sheet.write_string(i, 4, f"产品{i % 5000}号")
    sheet.write_string(i, 5, f"code{i}")
    sheet.write_number(i, 6, -(i % 997))
    sheet.write_number(i, 7, 1.0 / (i + 3))
    sheet.write_string(i, 8, f'a, "quoted" {i % 37}')
    sheet.write_boolean(i, 9, i % 2 == 0)
book.close()
