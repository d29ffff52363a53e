#!/usr/bin/python3
"""Writes the inputs of the xlsx2csv benchmark, each in its own source folder under OUT:

    shared/big.xlsx    one sheet of ROWS rows x 10 columns, texts in the shared-strings table
    inline/big.xlsx    the same rows, every text an inline string
    sheets/five.xlsx   five sheets of ROWS / 5 rows each
    many/book000.xlsx  200 small workbooks of 500 rows each

    generate_inputs.py OUT [--rows N]

The columns mix what office sheets hold: whole numbers, decimals, date-times, ASCII text, Chinese
text, text with commas and quotes, and logicals. Uses Debian's python3-xlsxwriter."""
import argparse
import datetime
import os

import xlsxwriter

START = datetime.datetime(2020, 1, 1)
HEADER = ["id", "amount", "when", "item", "名称", "code", "delta", "ratio", "note", "ok"]


def write_sheet(book, title, rows, date_format):
    sheet = book.add_worksheet(title)
    sheet.write_row(0, 0, HEADER)
    for i in range(1, rows + 1):
        sheet.write_number(i, 0, i)
        sheet.write_number(i, 1, i * 1.25 + 0.1)
        sheet.write_datetime(i, 2, START + datetime.timedelta(minutes=7 * i), date_format)
        sheet.write_string(i, 3, f"item-{i % 1000}")
        sheet.write_string(i, 4, f"产品{i % 5000}号")
        sheet.write_string(i, 5, f"code{i}")
        sheet.write_number(i, 6, -(i % 997))
        sheet.write_number(i, 7, 1.0 / (i + 3))
        sheet.write_string(i, 8, f'a, "quoted" {i % 37}')
        sheet.write_boolean(i, 9, i % 2 == 0)


def write_workbook(path, sheets, inline=False):
    """sheets: (title, rows) pairs. Constant-memory mode writes every text inline."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    book = xlsxwriter.Workbook(path, {"constant_memory": inline})
    date_format = book.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    for title, rows in sheets:
        write_sheet(book, title, rows, date_format)
    book.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--rows", type=int, default=500_000)
    args = parser.parse_args()
    out = args.out
    write_workbook(os.path.join(out, "shared", "big.xlsx"), [("Data", args.rows)])
    write_workbook(os.path.join(out, "inline", "big.xlsx"), [("Data", args.rows)], inline=True)
    write_workbook(os.path.join(out, "sheets", "five.xlsx"),
                   [(f"Sheet{n}", args.rows // 5) for n in range(1, 6)])
    for n in range(200):
        write_workbook(os.path.join(out, "many", f"book{n:03d}.xlsx"), [("Data", 500)])


if __name__ == "__main__":
    main()
