#!/usr/bin/env python3
"""The licence and the notices of a Windows folder of Tovinex as a user reads
them in Notepad: LICENSE.txt, the text of LICENSE, and
THIRD-PARTY-NOTICES.txt, with CR LF line ends, pure ASCII or UTF-8 with a
byte order mark; the notices name every program and DLL of the folder, the
licences Qt and GCC's run-time ask to be shipped, the program's home and the
source archives of Tovinex and of Qt.

    notices_check.py FOLDER LICENSE HOMEPAGE SOURCE_ARCHIVE...
"""

import os
import sys

BOM = b"\xef\xbb\xbf"
# The installer's own uninstaller, NSIS's stub, ships no third-party code.
NOT_THIRD_PARTY = {"Uninstall.exe"}


def notepad_text(path):
    """The text of path, or why Notepad would not show it as it is."""
    with open(path, "rb") as source:
        data = source.read()
    lines = data.split(b"\r\n")
    if len(lines) < 2 or any(b"\n" in line or b"\r" in line for line in lines):
        return None, "has line ends other than CR LF"
    if data.startswith(BOM):
        try:
            return data[len(BOM):].decode("utf-8").replace("\r\n", "\n"), None
        except UnicodeDecodeError:
            return None, "has a UTF-8 byte order mark but is not UTF-8"
    if not data.isascii():
        return None, "is neither ASCII nor UTF-8 with a byte order mark"
    return data.decode("ascii").replace("\r\n", "\n"), None


def shipped_binaries(folder):
    """Every program and DLL of the folder, named as in the notices."""
    found = []
    for directory, _, files in os.walk(folder):
        for name in files:
            relative = os.path.relpath(os.path.join(directory, name), folder)
            if name.lower().endswith((".exe", ".dll")) and relative not in NOT_THIRD_PARTY:
                found.append(relative.replace(os.sep, "\\"))
    return sorted(found)


def problems(folder, license_path, homepage, source_archives):
    found = []
    texts = {}
    for name in ("LICENSE.txt", "THIRD-PARTY-NOTICES.txt"):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            found.append("%s is missing" % name)
            continue
        texts[name], problem = notepad_text(path)
        if problem:
            found.append("%s %s" % (name, problem))
    with open(license_path, encoding="utf-8") as source:
        if texts.get("LICENSE.txt") not in (None, source.read()):
            found.append("LICENSE.txt is not the text of LICENSE")
    notices = texts.get("THIRD-PARTY-NOTICES.txt")
    if notices is not None:
        binaries = shipped_binaries(folder)
        if "Tovinex.exe" not in binaries:
            found.append("the folder holds no Tovinex.exe")
        for name in binaries + source_archives + ["llhttp", homepage, "GNU LESSER GENERAL PUBLIC LICENSE",
                                                  "GCC RUNTIME LIBRARY EXCEPTION"]:
            if name not in notices:
                found.append("THIRD-PARTY-NOTICES.txt does not name %s" % name)
    return found


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__.strip())
    found = problems(*sys.argv[1:4], sys.argv[4:])
    for problem in found:
        print("notices_check: %s" % problem, file=sys.stderr)
    if found:
        sys.exit(1)
    print("notices_check: LICENSE.txt and THIRD-PARTY-NOTICES.txt as Notepad reads them; every binary of %s named"
          % sys.argv[1])


if __name__ == "__main__":
    main()
