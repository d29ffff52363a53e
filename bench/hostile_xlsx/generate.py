#!/usr/bin/env python3
"""Writes one hostile workbook: a single long token, or a flood of shared-string items.

    generate.py OUT.xlsx comment|text|attribute|empty_items|huge_string SIZE

SIZE is the token's length in bytes (comment, text, attribute), the number of empty <si/>
items (empty_items), or the length of the one shared string in bytes, written in runs of
64 KiB (huge_string). Parts are streamed into the archive, so no input is ever held whole.
"""
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
CHUNK = 1 << 20


def repeated(out, unit, total):
    """Writes unit repeated up to total bytes, a MiB at a time."""
    block = (unit * (CHUNK // len(unit) + 1))[: CHUNK - CHUNK % len(unit)].encode()
    written = 0
    while written + len(block) <= total:
        out.write(block)
        written += len(block)
    rest = (total - written) // len(unit)
    out.write((unit * rest).encode())


def sheet(out, shape, size):
    out.write(f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'.encode())
    out.write(b'<row r="1"><c r="A1" t="s"><v>0</v></c></row>')
    if shape == "comment":
        out.write(b"<!--")
        repeated(out, "- ", size)
        out.write(b"-->")
    elif shape == "text":
        out.write(b'<row r="2"><c r="A2" t="inlineStr"><is><t>')
        repeated(out, "a", size)
        out.write(b"</t></is></c></row>")
    elif shape == "attribute":
        out.write(b'<row r="2" x="')
        repeated(out, "x", size)
        out.write(b'"/>')
    out.write(b"</sheetData></worksheet>")


def shared_strings(out, shape, size):
    out.write(f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}">'.encode())
    if shape == "empty_items":
        repeated(out, "<si/>", 5 * size)
    elif shape == "huge_string":
        out.write(b"<si>")
        run = "<r><t>" + "e" * 65536 + "</t></r>"
        repeated(out, run, len(run) * max(1, size // 65536))
        out.write(b"</si>")
    else:
        out.write(b"<si><t>first</t></si>")
    out.write(b"</sst>")


def main():
    path, shape, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "_rels/.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="r1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Sheet1" sheetId="1" r:id="r1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="r1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="r2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/></Relationships>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as book:
        for name, text in parts.items():
            book.writestr(name, text)
        with book.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as out:
            sheet(out, shape, size)
        with book.open("xl/sharedStrings.xml", "w", force_zip64=True) as out:
            shared_strings(out, shape, size)


main()
