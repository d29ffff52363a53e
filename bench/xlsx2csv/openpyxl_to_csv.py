#!/usr/bin/python3
"""The conversion as a user would write it with openpyxl in read-only mode: every sheet of every
.xlsx workbook under SOURCE to SAVE/<workbook>_<sheet>.csv (UTF-8, csv module's dialect).

    openpyxl_to_csv.py SOURCE SAVE"""
import csv
import os
import sys

import openpyxl


def main():
    source, save = sys.argv[1], sys.argv[2]
    os.makedirs(save, exist_ok=True)
    for folder, _, files in os.walk(source):
        for name in sorted(files):
            if not name.lower().endswith(".xlsx"):
                continue
            book = openpyxl.load_workbook(os.path.join(folder, name), read_only=True, data_only=True)
            for sheet in book.worksheets:
                out = os.path.join(save, f"{name[:-5]}_{sheet.title}.csv")
                with open(out, "w", newline="", encoding="utf-8") as f:
                    writer = csv.writer(f)
                    for row in sheet.iter_rows(values_only=True):
                        writer.writerow(["" if v is None else v for v in row])
            book.close()


if __name__ == "__main__":
    main()
