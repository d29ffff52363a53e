#!/usr/bin/env python3
"""The same folder conversion as tabulon-convert csv2xlsx (text cells, one sheet), written with
openpyxl's write-only mode or XlsxWriter's constant_memory mode, for comparison."""
import csv
import os
import sys


def files(src):
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if name.lower().endswith(".csv"):
                yield os.path.join(folder, name)


def convert_openpyxl(rows, target):
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Sheet1")
    for r in rows:
        ws.append(r)
    wb.save(target)


def convert_xlsxwriter(rows, target):
    import xlsxwriter
    wb = xlsxwriter.Workbook(target, {"constant_memory": True, "strings_to_numbers": False})
    ws = wb.add_worksheet()
    for i, r in enumerate(rows):
        for j, v in enumerate(r):
            ws.write_string(i, j, v)
    wb.close()


def main():
    tool, src, dst, encoding = sys.argv[1:5]
    convert = convert_openpyxl if tool == "openpyxl" else convert_xlsxwriter
    for path in files(src):
        target = os.path.join(dst, os.path.relpath(path, src))[:-4] + ".xlsx"
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(path, encoding=encoding, newline="") as f:
            convert(csv.reader(f), target)


if __name__ == "__main__":
    main()
