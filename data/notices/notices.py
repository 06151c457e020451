#!/usr/bin/env python3
"""Writes what Tovinex's packages say of their licences, from the sources'
own licence files and attribution data.

    notices.py debian-copyright --llhttp COPYRIGHT --homepage URL OUT
    notices.py windows --llhttp COPYRIGHT --qt-source TREE --qt-version V
                       --qt-features FILE --qt-files NAME... --qt-plugins NAME...
                       --runtime DLL... --crt LIBRARY --source-archive NAME
                       --tovinex-source-archive NAME --homepage URL --version V OUT
    notices.py windows-text IN OUT

debian-copyright: the Debian package's copyright file, in Debian's
machine-readable format: Tovinex's own paragraph, with its home, and those of
llhttp, which the program has built in, from the copyright file of the Debian
package it came from (node-llhttp or libllhttp-dev).
windows: THIRD-PARTY-NOTICES.txt of the Windows folder: where Tovinex's home
and its source are; llhttp; Qt, with the LGPL's text and where its source is;
the libraries Qt's build bundled, as
the features of the built Qt decide, from their qt_attribution.json; and
MinGW's run-time, from the copyright files of the packages that hold it.
windows-text: IN as Notepad reads it (see windows_text).
"""

import argparse
import glob
import json
import os
import re
import subprocess
import sys

LLHTTP_FILES = ["llhttp/", "llparse/"]


class Failure(Exception):
    pass


# Debian's machine-readable copyright files.

def dep5_paragraphs(path):
    """The paragraphs of a machine-readable copyright file, each a list of its
    lines and a dict of its fields (continuation lines included)."""
    paragraphs = []
    lines, fields, field = [], {}, None
    with open(path, encoding="utf-8") as source:
        for line in source.read().splitlines() + [""]:
            if not line.strip():
                if lines:
                    paragraphs.append((lines, fields))
                lines, fields, field = [], {}, None
                continue
            lines.append(line)
            if line.startswith("#"):
                continue
            if line[0] in " \t":
                if field:
                    fields[field] += "\n" + line
                continue
            field, _, value = line.partition(":")
            fields[field] = value.strip()
    return paragraphs


def license_names(value):
    """The licence short names of a License field's first line."""
    first = value.split("\n")[0]
    return [name for name in re.split(r"\s+(?:and|or)\s+|,\s*", first.strip()) if name]


def dep5_selection(path, prefixes, excluded=()):
    """The Files paragraphs of the copyright file at path that cover files
    under one of prefixes ("" for the whole-source "*") and not under one of
    excluded, and the stand-alone License paragraphs they refer to, as their
    lines stand in the file."""
    paragraphs = dep5_paragraphs(path)

    def covered(pattern):
        if any(pattern.startswith(prefix) for prefix in excluded):
            return False
        return any(pattern == "*" if not prefix else pattern.startswith(prefix) for prefix in prefixes)

    chosen = [(lines, fields) for lines, fields in paragraphs
              if "Files" in fields and any(covered(pattern) for pattern in fields["Files"].split())]
    if not chosen:
        raise Failure("%s has no Files paragraph under %s" % (path, ", ".join(prefixes)))
    standalone = {fields["License"].split("\n")[0].strip(): lines for lines, fields in paragraphs
                  if "License" in fields and "Files" not in fields and "Format" not in fields}
    needed = []
    for _, fields in chosen:
        if "\n" in fields["License"]:
            continue  # its text is in the paragraph
        for name in license_names(fields["License"]):
            if name not in needed:
                needed.append(name)
    missing = [name for name in needed if name not in standalone]
    if missing:
        raise Failure("%s gives no text of the licence %s" % (path, ", ".join(missing)))
    return [lines for lines, _ in chosen], [standalone[name] for name in needed]


def with_comment(lines, comment):
    """A paragraph with a Comment field added."""
    return lines + ["Comment: " + comment.split("\n")[0]] + [" " + line if line else " ." for line in
                                                            comment.split("\n")[1:]]


def debian_copyright(options):
    files, licenses = dep5_selection(options.llhttp, LLHTTP_FILES)
    # The copyright file is the package's own, in its folder of share/doc:
    # node-llhttp's C sources on Debian 12, libllhttp-dev's static library on
    # Debian 13.
    package = os.path.basename(os.path.dirname(options.llhttp))
    comment = ("Built into usr/bin/Tovinex from Debian's %s package, as its\n"
               "copyright file says:\n%s." % (package, options.llhttp))
    paragraphs = [
        ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
         "Upstream-Name: Tovinex",
         "Source: " + options.homepage],
        ["Files: *",
         "Copyright: 2026 Tovinex developers",
         "License: GPL-3+"],
    ]
    paragraphs += [with_comment(lines, comment) for lines in files]
    paragraphs.append([
        "License: GPL-3+",
        " This program is free software: you can redistribute it and/or modify",
        " it under the terms of the GNU General Public License as published by",
        " the Free Software Foundation, either version 3 of the License, or",
        " (at your option) any later version.",
        " .",
        " This program is distributed in the hope that it will be useful,",
        " but WITHOUT ANY WARRANTY; without even the implied warranty of",
        " MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the",
        " GNU General Public License for more details.",
        " .",
        " On Debian systems, the complete text of the GNU General Public License",
        " version 3 can be found in /usr/share/common-licenses/GPL-3."])
    paragraphs += licenses
    return "\n\n".join("\n".join(lines) for lines in paragraphs) + "\n"


# Qt and the libraries its build bundles.

# What each qt_attribution.json entry of qtbase covers, by its Id: the Qt DLL
# it is built into (of no concern unless the program ships it) and the condition on the built Qt's features (and the
# plugins shipped) under which the Windows build compiles it in; or, as a
# string, why it is never in what the program ships. An Id not here stops the
# build, so that a newer Qt's attributions are looked at. Khronos' Vulkan API
# registry stands under the file it covers, vk.xml.
ALWAYS = lambda features, plugins: True
QT_ATTRIBUTIONS = {
    "zlib": ("Qt6Core.dll", lambda f, p: not f["system_zlib"]),
    "doubleconversion": ("Qt6Core.dll", lambda f, p: f["doubleconversion"] and not f["system_doubleconversion"]),
    "pcre2": ("Qt6Core.dll", lambda f, p: f["regularexpression"] and not f["system_pcre2"]),
    "pcre2-sljit": ("Qt6Core.dll", lambda f, p: f["regularexpression"] and not f["system_pcre2"]),
    "blake2": ("Qt6Core.dll", lambda f, p: not f["system_libb2"]),
    "md4": ("Qt6Core.dll", ALWAYS),
    "md5": ("Qt6Core.dll", ALWAYS),
    "sha1": ("Qt6Core.dll", ALWAYS),
    "sha3_endian": ("Qt6Core.dll", ALWAYS),
    "sha3_keccak": ("Qt6Core.dll", ALWAYS),
    "rfc6234": ("Qt6Core.dll", ALWAYS),
    "siphash": ("Qt6Core.dll", ALWAYS),
    "easing": ("Qt6Core.dll", lambda f, p: f["easingcurve"]),
    "tika-mimetypes": ("Qt6Core.dll", lambda f, p: f["mimetype_database"]),
    "tinycbor": ("Qt6Core.dll", lambda f, p: f["cborstreamreader"] or f["cborstreamwriter"]),
    "unicode-character-database": ("Qt6Core.dll", ALWAYS),
    "unicode-cldr": ("Qt6Core.dll", ALWAYS),
    "freetype": ("Qt6Gui.dll", lambda f, p: f["freetype"] and not f["system_freetype"]),
    "freetype-zlib": ("Qt6Gui.dll", lambda f, p: f["freetype"] and not f["system_freetype"]),
    "freetype-bdf": ("Qt6Gui.dll", lambda f, p: f["freetype"] and not f["system_freetype"]),
    "freetype-pcf": ("Qt6Gui.dll", lambda f, p: f["freetype"] and not f["system_freetype"]),
    "harfbuzz-ng": ("Qt6Gui.dll", lambda f, p: f["harfbuzz"] and not f["system_harfbuzz"]),
    "libpng": ("Qt6Gui.dll", lambda f, p: f["png"] and not f["system_png"]),
    "libjpeg": ("imageformats/qjpeg.dll", lambda f, p: f["jpeg"] and not f["system_jpeg"] and "QJpegPlugin" in p),
    "md4c": ("Qt6Gui.dll", lambda f, p: f["textmarkdownreader"] and not f["system_textmarkdownreader"]),
    "icc-srgb-color-profile": ("Qt6Gui.dll", ALWAYS),
    "grayraster": ("Qt6Gui.dll", ALWAYS),
    "smooth-scaling-algorithm": ("Qt6Gui.dll", ALWAYS),
    "xserverhelper": ("Qt6Gui.dll", ALWAYS),
    "webgradients": ("Qt6Gui.dll", ALWAYS),
    "aglfn": ("Qt6Gui.dll", ALWAYS),
    "opengl-headers": ("Qt6Gui.dll", lambda f, p: f["opengl"]),
    "opengl-es2-headers": ("Qt6Gui.dll", lambda f, p: f["opengl"]),
    "vk.xml": ("Qt6Gui.dll", lambda f, p: f["vulkan"]),
    "vulkanmemoryallocator": ("Qt6Gui.dll", lambda f, p: f["vulkan"]),
    "d3d12memoryallocator": ("Qt6Gui.dll", ALWAYS),
    "rhi-miniengine-d3d12-mipmap": ("Qt6Gui.dll", ALWAYS),
    "libpsl": ("Qt6Network.dll", lambda f, p: f["topleveldomain"]),
    "psl-data": ("Qt6Network.dll", lambda f, p: f["topleveldomain"] and f["publicsuffix_qt"]),
    "forkfd": "Unix only",
    "qeventdispatcher_cf": "macOS only",
    "cocoa-platform-plugin": "macOS only",
    "pixman": "ARM only",
    "xcb-xinput": "the X11 platform plugin",
    "android-native-style": "Android only",
    "android-gradle-wrapper": "Android only",
    "dejayvu": "WebAssembly only",
    "libdbus-1-headers": "Qt D-Bus, not shipped",
    "valgrind": "Qt Test, not shipped",
    "cycle": "Qt Test, not shipped",
    "linuxperf": "Qt Test, not shipped",
    "catch2": "Qt's own tests",
    "kwin": "Qt's build system",
    "extra-cmake-modules": "Qt's build system",
}


def qt_features(path):
    features = {}
    with open(path, encoding="utf-8") as source:
        for line in source.read().splitlines():
            name, _, value = line.partition("=")
            features[name] = value.upper() in ("ON", "1", "TRUE", "YES")
    return _Features(features)


class _Features(dict):
    def __missing__(self, name):
        raise Failure("the built Qt has no feature %s" % name)


def qt_attributions(tree):
    """Every qt_attribution.json entry of the tree, with its folder."""
    found = []
    for folder, directories, files in os.walk(tree):
        directories[:] = sorted(d for d in directories if not d.startswith("."))
        if "qt_attribution.json" in files:
            with open(os.path.join(folder, "qt_attribution.json"), encoding="utf-8") as source:
                data = json.loads(source.read(), strict=False)
            for entry in data if isinstance(data, list) else [data]:
                found.append((folder, entry))
    return found


def attribution_key(entry):
    """The entry's key in QT_ATTRIBUTIONS."""
    return "vk.xml" if entry.get("Files") == "vk.xml" else entry["Id"]


def bundled_in_qt(tree, features, plugins, shipped):
    """The attributions compiled into what the program ships, the Qt files
    shipped: (DLL, folder, entry) in the order of QT_ATTRIBUTIONS."""
    chosen = []
    for folder, entry in qt_attributions(tree):
        rule = QT_ATTRIBUTIONS.get(attribution_key(entry))
        if rule is None:
            raise Failure("%s/qt_attribution.json names %s, which the notices do not know: say in %s whether "
                          "the Windows build ships it" % (folder, entry["Id"], os.path.basename(__file__)))
        if not isinstance(rule, str) and rule[0] in shipped and rule[1](features, plugins):
            chosen.append((rule[0], folder, entry))
    order = list(QT_ATTRIBUTIONS)
    return sorted(chosen, key=lambda item: order.index(attribution_key(item[2])))


def read_text(path):
    with open(path, encoding="utf-8", errors="strict") as source:
        return source.read().strip("\n")


def attribution_text(folder, entry):
    lines = [entry["Name"] + (" " + entry["Version"] if entry.get("Version") else "")]
    if entry.get("Homepage"):
        lines.append("Homepage: " + entry["Homepage"])
    lines.append("Licence: " + entry["License"] + (" (%s)" % entry["LicenseId"] if entry.get("LicenseId") else ""))
    if entry.get("Copyright"):
        copyright = entry["Copyright"]
        lines += ["", *(copyright if isinstance(copyright, list) else copyright.split("\n"))]
    if entry.get("CopyrightFile"):
        lines += ["", read_text(os.path.join(folder, entry["CopyrightFile"]))]
    files = entry.get("LicenseFiles") or ([entry["LicenseFile"]] if entry.get("LicenseFile") else [])
    for name in files:
        lines += ["", read_text(os.path.join(folder, name))]
    return "\n".join(line.rstrip() for line in "\n".join(lines).split("\n"))


def qt_copyright(tree):
    """Qt's own copyright, as the Files: * paragraph of Debian's copyright
    file of the source gives it."""
    for _, fields in dep5_paragraphs(os.path.join(tree, "debian", "copyright")):
        if fields.get("Files", "").split() == ["*"]:
            return " ".join(fields["Copyright"].split())
    raise Failure("%s/debian/copyright has no Files: * paragraph" % tree)


# MinGW's run-time.

def owner(path):
    """The Debian package that installed path, its version, its source
    package and the source's version."""
    real = os.path.realpath(path)
    for candidate in (real, re.sub(r"^/usr", "", real)):
        done = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if done.returncode == 0:
            package = done.stdout.split(":")[0]
            info = subprocess.run(["dpkg-query", "-W", "-f", "${source:Package} ${source:Version}", package],
                                  capture_output=True, text=True, check=True).stdout.split()
            return package, info[0], info[1]
    raise Failure("no package installed %s" % path)


def between(text, start, end, path):
    """text from the line holding start to the end of the line holding end."""
    first = text.find(start)
    last = text.find(end, first)
    if first < 0 or last < 0:
        raise Failure("%s no longer holds %r ... %r" % (path, start, end))
    return text[text.rfind("\n", 0, first) + 1:text.find("\n", last + len(end))]


def gcc_runtime(copyright):
    """The parts of GCC's copyright file that speak of its run-time
    libraries: GCC's copyright and licence, the run-time libraries under the
    GCC Runtime Library Exception, and the exception's text."""
    text = read_text(copyright)
    return "\n\n".join([between(text, "GCC is Copyright", " - libvtv", copyright),
                        between(text, "GCC RUNTIME LIBRARY EXCEPTION",
                                "requirements of the license of GCC.", copyright)])


def dep5_text(copyright, prefixes, excluded=()):
    files, licenses = dep5_selection(copyright, prefixes, excluded)
    return "\n\n".join("\n".join(lines) for lines in files + licenses)


# The notices of the Windows folder.

RULE = "-" * 78


def shown(name):
    """A file of the folder named as Windows names it."""
    return name.replace("/", "\\")


def section(title, covers, body):
    return "\n".join([RULE, title, "In: " + covers, RULE, "", body])


def windows_notices(options):
    features = qt_features(options.qt_features)
    plugins = options.qt_plugins
    tree = options.qt_source
    qt_files = [shown(name) for name in options.qt_files]
    sections, index = [], []

    def add(title, covers, body, indent="  ", listed=None):
        sections.append(section(title, covers, body))
        index.append("%s%s: %s" % (indent, title, listed or covers))

    add("llhttp", "Tovinex.exe",
        "Compiled into Tovinex.exe from the C sources that the Debian source of Debian's llhttp packages\n"
        "generates with llparse, which it holds beside llhttp (Tovinex's scripts/windows-toolchain.sh\n"
        "does so as Debian's build does). Its copyright and licence, as that source's copyright file\n"
        "gives them:\n\n" + dep5_text(options.llhttp, LLHTTP_FILES))

    dsc = glob.glob(os.path.join(os.path.dirname(tree), "qt6-base_*.dsc"))
    if len(dsc) != 1:
        raise Failure("no single .dsc of qt6-base beside %s" % tree)
    source_version = os.path.basename(dsc[0])[len("qt6-base_"):-len(".dsc")]
    lgpl = read_text(os.path.join(tree, "LICENSES", "LGPL-3.0-only.txt"))
    add("Qt " + options.qt_version, ", ".join(qt_files),
        "Copyright (C) %s\n\n"
        "Tovinex uses Qt under the GNU Lesser General Public License version 3 (LGPL-3.0-only), whose\n"
        "text follows. The LGPL adds its permissions to the GNU General Public License version 3, whose\n"
        "text is LICENSE.txt beside this file.\n\n"
        "The corresponding source of these DLLs is %s, published with this\n"
        "package: Debian's source package qt6-base %s with Debian's patches applied, the recipe\n"
        "that built it with MinGW-w64 (Tovinex's scripts/windows-toolchain.sh) and its configure\n"
        "options, and, in its BUILDING.txt, how to build it again: on Debian 13, run that recipe, or the\n"
        "configure command BUILDING.txt gives on the unpacked tree, then build and install. Qt is loaded\n"
        "from these DLLs, so those a build installs, changed or not, can take the place of the ones of the\n"
        "same names here.\n\n%s"
        % (qt_copyright(tree), options.source_archive, source_version, lgpl))

    index.append("    and, bundled with Qt and built into its DLLs:")
    for dll, folder, entry in bundled_in_qt(tree, features, plugins, options.qt_files):
        add(entry["Name"], shown(dll) + " (bundled with Qt)",
            "Bundled with Qt and built into %s.\n\n%s" % (shown(dll), attribution_text(folder, entry)), "      ",
            shown(dll))

    runtime = {}
    for dll in options.runtime:
        runtime.setdefault(owner(dll), []).append(os.path.basename(dll))
    for (package, source, version), dlls in runtime.items():
        copyright = "/usr/share/doc/%s/copyright" % package
        origin = ("From Debian's package %s, built from its source package %s %s\n"
                  "(https://snapshot.debian.org/package/%s/%s/). Its copyright file says:\n\n"
                  % (package, source, version, source, version))
        if any(name.startswith("libwinpthread") for name in dlls):
            add("winpthreads", ", ".join(dlls), origin + dep5_text(
                copyright, ["mingw-w64-libraries/winpthreads/"], ["mingw-w64-libraries/winpthreads/tests_pthread/"]))
        else:
            add("GCC run-time libraries (libgcc, libstdc++)", ", ".join(dlls),
                origin + gcc_runtime(copyright) +
                "\n\nThe GNU General Public License version 3 is LICENSE.txt beside this file.")
    package, source, version = owner(options.crt)
    add("MinGW-w64 C run-time", "Tovinex.exe and every DLL above, linked into each",
        "From Debian's package %s, built from its source package %s %s\n"
        "(https://snapshot.debian.org/package/%s/%s/). Its copyright file says of the run-time:\n\n"
        % (package, source, version, source, version) +
        dep5_text("/usr/share/doc/%s/copyright" % package, ["", "mingw-w64-crt/"], ["mingw-w64-crt/profile/"]))

    title = "Tovinex %s: the notices of the software of others that it ships" % options.version
    head = "\n".join([
        title, "=" * len(title), "",
        "Tovinex is free software under the GNU General Public License version 3 or later; the licence's",
        "text is LICENSE.txt beside this file. This folder also holds the works below, each under its own",
        "licence, with their copyright notices and licence texts as their sources give them.", "",
        "Tovinex's home is %s. The source of this version of Tovinex is" % options.homepage,
        "%s, and that of the Qt it ships %s, both published" % (options.tovinex_source_archive,
                                                               options.source_archive),
        "with this package.", "",
        *index, ""])
    return "\n\n".join([head] + sections) + "\n"


def windows_text(text):
    """text with CR LF line ends, as Notepad reads it. Pure ASCII stays so, as
    every code page reads it alike; anything more is UTF-8 with a byte order
    mark, which every Notepad takes for UTF-8 (one without the mark reads it
    in the ANSI code page)."""
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
    return data if data.isascii() else b"\xef\xbb\xbf" + data


def write(path, data):
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    deb = commands.add_parser("debian-copyright")
    deb.add_argument("--llhttp", required=True)
    deb.add_argument("--homepage", required=True)
    deb.add_argument("out")
    windows = commands.add_parser("windows")
    windows.add_argument("--llhttp", required=True)
    windows.add_argument("--qt-source", required=True)
    windows.add_argument("--qt-version", required=True)
    windows.add_argument("--qt-features", required=True)
    windows.add_argument("--qt-files", nargs="+", required=True)
    windows.add_argument("--qt-plugins", nargs="*", default=[])
    windows.add_argument("--runtime", nargs="+", required=True)
    windows.add_argument("--crt", required=True)
    windows.add_argument("--source-archive", required=True)
    windows.add_argument("--tovinex-source-archive", required=True)
    windows.add_argument("--homepage", required=True)
    windows.add_argument("--version", required=True)
    windows.add_argument("out")
    text = commands.add_parser("windows-text")
    text.add_argument("input")
    text.add_argument("out")
    options = parser.parse_args()
    try:
        if options.command == "debian-copyright":
            write(options.out, debian_copyright(options).encode("utf-8"))
        elif options.command == "windows":
            write(options.out, windows_text(windows_notices(options)))
        else:
            write(options.out, windows_text(read_text(options.input) + "\n"))
    except (Failure, OSError, KeyError, json.JSONDecodeError) as failure:
        sys.exit("notices.py: %s" % failure)


if __name__ == "__main__":
    main()
