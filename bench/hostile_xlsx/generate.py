#!/usr/bin/env python3
"""Writes one hostile workbook: a single long token, a flood of shared-string items, or sheets
that all share one entry's bytes.

    generate.py OUT.xlsx comment|text|attribute|empty_items|huge_string|overlap SIZE

SIZE is the token's length in bytes (comment, text, attribute), the number of empty <si/>
items (empty_items), the length of the one shared string in bytes, written in runs of
64 KiB (huge_string), or the number of sheets whose central-directory records all point at
the one deflated sheet of 8 MB (overlap: a zip bomb's shape, each sheet inflating the same
data again). Parts are streamed into the archive, so no input is ever held whole.
"""
import struct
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


def package_parts(sheets, shared_strings_part):
    """The package parts around sheets 1..N (worksheets/sheetK.xml), and shared strings if asked."""
    rels = "".join(
        f'<Relationship Id="r{i}" Type="{REL}/worksheet" Target="worksheets/sheet{i}.xml"/>'
        for i in range(1, sheets + 1))
    if shared_strings_part:
        rels += f'<Relationship Id="s1" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
    names = "".join(f'<sheet name="Sheet{i}" sheetId="{i}" r:id="r{i}"/>' for i in range(1, sheets + 1))
    return {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
        "_rels/.rels": f'<Relationships xmlns="{PKG}"><Relationship Id="r1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>{names}</sheets></workbook>',
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{PKG}">{rels}</Relationships>',
    }


def overlapping(path, sheets):
    """One sheet of 8 MB of rows, then central-directory records of sheets 2..N pointing at it."""
    parts = package_parts(sheets, False)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as book:
        for name, text in parts.items():
            book.writestr(name, text)
        with book.open("xl/worksheets/sheet1.xml", "w") as out:
            out.write(f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'.encode())
            repeated(out, "<row><c><v>1</v></c></row>", 8 << 20)
            out.write(b"</sheetData></worksheet>")
    with open(path, "rb") as f:
        data = f.read()
    end = data.rindex(b"PK\x05\x06")
    count, cd_size, cd_offset = struct.unpack("<HII", data[end + 10:end + 20])
    directory = data[cd_offset:cd_offset + cd_size]
    at = directory.index(b"xl/worksheets/sheet1.xml") - 46
    name_len, extra_len, comment_len = struct.unpack("<HHH", directory[at + 28:at + 34])
    record = directory[at:at + 46 + name_len + extra_len + comment_len]
    for i in range(2, sheets + 1):
        name = f"xl/worksheets/sheet{i}.xml".encode()
        directory += record[:28] + struct.pack("<H", len(name)) + struct.pack("<HH", 0, 0) + \
            record[34:46] + name
    tail = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count + sheets - 1, count + sheets - 1,
                       len(directory), cd_offset, 0)
    with open(path, "wb") as f:
        f.write(data[:cd_offset] + directory + tail)


def main():
    path, shape, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if shape == "overlap":
        overlapping(path, size)
        return
    parts = package_parts(1, True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as book:
        for name, text in parts.items():
            book.writestr(name, text)
        with book.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as out:
            sheet(out, shape, size)
        with book.open("xl/sharedStrings.xml", "w", force_zip64=True) as out:
            shared_strings(out, shape, size)


main()
