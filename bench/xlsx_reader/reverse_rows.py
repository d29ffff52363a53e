#!/usr/bin/python3
"""Copies a workbook with the rows of its first worksheet in reverse document order (row numbers
kept), the worst case for a streaming reader: rows out of order.

    reverse_rows.py IN.xlsx OUT.xlsx"""
import sys
import zipfile

source, target = sys.argv[1], sys.argv[2]
part = "xl/worksheets/sheet1.xml"
with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == part:
            text = data.decode("utf-8")
            begin = text.index("<row ")
            end = text.rindex("</row>") + len("</row>")
            rows = text[begin:end].replace("</row><row ", "</row>\n<row ").split("\n")
            data = (text[:begin] + "".join(reversed(rows)) + text[end:]).encode("utf-8")
        zout.writestr(item, data)
