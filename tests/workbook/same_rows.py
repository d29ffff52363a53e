"""Compares the rows of a workbook or a CSV file with the expected rows of a CSV file.

usage: same_rows.py xlsx|csv ACTUAL EXPECTED.csv
xlsx: ACTUAL is read with openpyxl, its _xHHHH_ escapes undone as Excel does (openpyxl leaves
them in the text). Trailing empty cells and the empty rows at the end do not count. Exit 0
when the rows are the same, 1 with the first difference otherwise.
"""
import csv
import sys


def trimmed(rows):
    rows = [list(r) for r in rows]
    for r in rows:
        while r and r[-1] == "":
            r.pop()
    while rows and not rows[-1]:
        rows.pop()
    return rows


def csv_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def workbook_rows(path):
    import openpyxl
    from openpyxl.utils.escape import unescape

    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    return [["" if v is None else unescape(v) for v in row] for row in sheet.iter_rows(values_only=True)]


kind, actual_path, expected_path = sys.argv[1:4]
actual = trimmed(workbook_rows(actual_path) if kind == "xlsx" else csv_rows(actual_path))
expected = trimmed(csv_rows(expected_path))
if actual != expected:
    for i, (a, e) in enumerate(zip(actual, expected)):
        if a != e:
            print(f"row {i + 1}: {a!r} != {e!r}")
            break
    print(f"{len(actual)} rows read, {len(expected)} expected")
    sys.exit(1)
