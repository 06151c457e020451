#!/usr/bin/env python3
"""Gives the uninstaller that makensis has just written its own description
in its version resource, where NSIS copies the installer's.

    uninstaller_version.py EXE DESCRIPTION_FILE

DESCRIPTION_FILE holds the new FileDescription in UTF-8 (as makensis would
pass a command line in the locale's code page, which may not have its
letters). Every language's FileDescription of EXE's version resources takes
it. The resource is rewritten in place, so it must not grow: NSIS finds its
data by the offsets of the file's sections. The checksum NSIS keeps of its
file from byte 512 on is made again.
"""

import struct
import sys
import zlib

RT_VERSION = 16
# NSIS's first header, at a multiple of 512 bytes: flags, its signature, the
# lengths of its header and of all that follows it, the checksum last.
NSIS_SIGNATURE = struct.pack("<I", 0xDEADBEEF) + b"NullsoftInst"
NSIS_NO_CRC = 4
NSIS_CHECKED_FROM = 512


def nsis_checksum(exe):
    """The offset of the checksum of the NSIS program exe (bytes), and the
    checksum its bytes have; None when it keeps none."""
    for start in range(NSIS_CHECKED_FROM, len(exe) - 28, 512):
        if exe[start + 4:start + 20] == NSIS_SIGNATURE:
            flags, following = struct.unpack_from("<I20xI", exe, start)
            if flags & NSIS_NO_CRC:
                return None
            end = start + following - 4
            return end, zlib.crc32(exe[NSIS_CHECKED_FROM:end])
    raise ValueError("no NSIS header")


def version_resources(exe):
    """The file offset of the data entry of each version resource of the
    Windows program exe (bytes), and the file offset of its data."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    if exe[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a Windows program")
    sections, optional_size = struct.unpack_from("<H12xH", exe, pe + 6)
    optional = pe + 24
    directories = optional + (112 if struct.unpack_from("<H", exe, optional)[0] == 0x20B else 96)
    resources_rva = struct.unpack_from("<I", exe, directories + 2 * 8)[0]
    table = [struct.unpack_from("<8xIIII", exe, optional + optional_size + 40 * i) for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw in table:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("no section holds the address %#x" % rva)

    root = offset(resources_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", exe, root + directory)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", exe, root + directory + 16 + 8 * i)
            yield name, target & 0x7FFFFFFF

    for kind, names in entries(0):
        if kind != RT_VERSION:
            continue
        for _, languages in entries(names):
            for _, data in entries(languages):
                entry = root + data
                yield entry, offset(struct.unpack_from("<I", exe, entry)[0])


class Node:
    """One block of a version resource: its key, its value's bytes, whether
    that value is text, and its children."""

    def __init__(self, key, value, is_text, children):
        self.key, self.value, self.is_text, self.children = key, value, is_text, children


def aligned(offset):
    return (offset + 3) & ~3


def parse(data, start=0):
    length, value_length, value_type = struct.unpack_from("<HHH", data, start)
    end = start + length
    key_end = start + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[start + 6:key_end].decode("utf-16-le")
    offset = aligned(key_end + 2)
    size = value_length * 2 if value_type == 1 else value_length
    value = data[offset:offset + size]
    offset = aligned(offset + size)
    children = []
    while offset < end:
        child, offset = parse(data, offset)
        children.append(child)
        offset = aligned(offset)
    return Node(key, value, value_type == 1, children), end


def serialize(node):
    head = node.key.encode("utf-16-le") + b"\0\0"
    body = bytearray(6 + len(head))
    body[6:] = head
    body += b"\0" * (aligned(len(body)) - len(body)) + node.value
    for child in node.children:
        body += b"\0" * (aligned(len(body)) - len(body)) + serialize(child)
    value_length = len(node.value) // 2 if node.is_text else len(node.value)
    struct.pack_into("<HHH", body, 0, len(body), value_length, 1 if node.is_text else 0)
    return bytes(body)


def describe(node, description):
    """Sets every FileDescription under node; how many it set."""
    if node.key == "FileDescription" and node.is_text:
        node.value = (description + "\0").encode("utf-16-le")
        return 1
    return sum(describe(child, description) for child in node.children)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    exe, description_file = sys.argv[1:]
    with open(description_file, encoding="utf-8") as source:
        description = source.read().strip()
    with open(exe, "rb") as source:
        data = bytearray(source.read())
    checksum = nsis_checksum(data)
    if checksum and struct.unpack_from("<I", data, checksum[0])[0] != checksum[1]:
        sys.exit("uninstaller_version.py: %s keeps a checksum other than NSIS's of its bytes from %d on"
                 % (exe, NSIS_CHECKED_FROM))
    changed = 0
    for entry, offset in list(version_resources(data)):
        size = struct.unpack_from("<I", data, entry + 4)[0]
        root, _ = parse(data[offset:offset + size])
        count = describe(root, description)
        blob = serialize(root)
        if len(blob) > size:
            sys.exit("uninstaller_version.py: the new version resource of %s is %d bytes, more than the %d "
                     "it has room for" % (exe, len(blob), size))
        data[offset:offset + size] = blob + b"\0" * (size - len(blob))
        struct.pack_into("<I", data, entry + 4, len(blob))
        changed += count
    if not changed:
        sys.exit("uninstaller_version.py: %s has no FileDescription in a version resource" % exe)
    if checksum:
        struct.pack_into("<I", data, checksum[0], nsis_checksum(data)[1])
    with open(exe, "wb") as out:
        out.write(data)

if __name__ == "__main__":
    main()
