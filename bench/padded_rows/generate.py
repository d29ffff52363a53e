#!/usr/bin/env python3
"""Writes one workbook whose rows are padded far beyond its values.

    generate.py OUT.xlsx stray ROWS     numbers in A1:A<ROWS> and one stray number in XFD1
    generate.py OUT.xlsx narrow ROWS    numbers in A1:C<ROWS> alone (for --cells A1:XFD<N>)

A stray cell in the last column widens the used range to A:XFD, so every row is written with
16,384 fields: the output grows with rows x width while the file stays small.
"""
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def rows(shape, count):
    for r in range(1, count + 1):
        if shape == "stray":
            cells = f'<c r="A{r}"><v>{r}</v></c>'
            if r == 1:
                cells += '<c r="XFD1"><v>1</v></c>'
        else:
            cells = "".join(f'<c r="{c}{r}"><v>{r}</v></c>' for c in "ABC")
        yield f'<row r="{r}">{cells}</row>'


def main():
    path, shape, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if shape not in ("stray", "narrow"):
        sys.exit(f"unknown shape {shape}")
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "_rels/.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="r1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Sheet1" sheetId="1" r:id="r1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="r1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as book:
        for name, text in parts.items():
            book.writestr(name, text)
        with book.open("xl/worksheets/sheet1.xml", "w") as out:
            out.write(f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'.encode())
            for row in rows(shape, count):
                out.write(row.encode())
            out.write(b"</sheetData></worksheet>")


main()
