"""Reads back the resources of the staged Windows programs and libraries (through windres) and
checks them: the version of the build in VERSIONINFO, and in each program the application icon
(the images of images/tvq.ico, byte for byte) and the manifest (Windows 10/11, per-monitor DPI
awareness v2, long paths).

windows_resources_test.py WINDRES VERSION ICON PROGRAM... -- LIBRARY...
"""
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"


def align4(n):
    return (n + 3) & ~3


def read_id(data, pos):
    """A resource type or name: an ordinal (0xFFFF, number) or a zero-terminated UTF-16 text."""
    if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def resources(windres, binary):
    """{(type, name): data} of one PE file, through a .res file written by windres."""
    with tempfile.NamedTemporaryFile(suffix=".res") as res:
        subprocess.run([windres, "-J", "coff", "-i", binary, "-O", "res", "-o", res.name], check=True)
        data = open(res.name, "rb").read()
    found, pos = {}, 0
    while pos + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, at = read_id(data, pos + 8)
        name, _ = read_id(data, at)
        if size:
            found[(kind, name)] = data[pos + header : pos + header + size]
        pos = align4(pos + header + size)
    return found


def version_block(data, pos=0):
    """(key, value, children) of one VERSIONINFO block."""
    length, value_length, kind = struct.unpack_from("<HHH", data, pos)
    key, at = read_id(data, pos + 6)
    at = align4(at)
    size = value_length * 2 if kind == 1 else value_length
    value = data[at : at + size]
    if kind == 1:
        value = value.decode("utf-16-le").rstrip("\0")
    children, child = [], align4(at + size)
    while child < pos + length:
        block = version_block(data, child)
        children.append(block[:3])
        child = align4(child + block[3])
    return key, value, children, length


def version_strings(data):
    key, fixed, children, _ = version_block(data)
    assert key == "VS_VERSION_INFO", key
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    assert signature == 0xFEEF04BD, hex(signature)
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, entries in tables:
                strings.update({k: v for k, v, _ in entries})
    return (file_ms, file_ls, product_ms, product_ls), strings


def icon_images(ico_path):
    data = open(ico_path, "rb").read()
    count = struct.unpack_from("<H", data, 4)[0]
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append(data[offset : offset + size])
    return images


def check_manifest(text, failures, binary):
    root = ET.fromstring(text)
    ids = [e.get("Id") for e in root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
    if WINDOWS_10 not in ids:
        failures.append(f"{binary}: the manifest names no Windows 10/11 ({ids})")
    settings = {e.tag.split("}")[1]: (e.text or "").strip() for e in root.iter() if "SMI" in e.tag}
    for key, wanted in (("dpiAwareness", "PerMonitorV2"), ("longPathAware", "true")):
        if settings.get(key) != wanted:
            failures.append(f"{binary}: manifest {key} is {settings.get(key)!r}, not {wanted}")


def main():
    windres, version, ico = sys.argv[1:4]
    rest = sys.argv[4:]
    programs, libraries = rest[: rest.index("--")], rest[rest.index("--") + 1 :]
    major, minor = (int(p) for p in version.split(".")[:2])
    failures = []
    for binary in programs + libraries:
        found = resources(windres, binary)
        versions = [data for (kind, _), data in found.items() if kind == RT_VERSION]
        if len(versions) != 1:
            failures.append(f"{binary}: {len(versions)} VERSIONINFO resources")
            continue
        numbers, strings = version_strings(versions[0])
        if numbers != ((major << 16) | minor, 0, (major << 16) | minor, 0):
            failures.append(f"{binary}: numeric version {numbers}")
        for key in ("FileVersion", "ProductVersion"):
            if strings.get(key) != version:
                failures.append(f"{binary}: {key} is {strings.get(key)!r}, not {version}")
        for key in ("CompanyName", "FileDescription", "ProductName", "OriginalFilename"):
            if not strings.get(key):
                failures.append(f"{binary}: no {key}")
        if binary not in programs:
            continue
        icons = sorted(data for (kind, _), data in found.items() if kind == RT_ICON)
        if not any(kind == RT_GROUP_ICON for kind, _ in found) or icons != sorted(icon_images(ico)):
            failures.append(f"{binary}: the icon is not the images of {ico}")
        manifests = [data for (kind, _), data in found.items() if kind == RT_MANIFEST]
        if len(manifests) != 1:
            failures.append(f"{binary}: {len(manifests)} manifests")
        else:
            check_manifest(manifests[0].decode("utf-8"), failures, binary)
    for failure in failures:
        print("FAIL:", failure)
    print(f"checked the resources of {len(programs) + len(libraries)} files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
