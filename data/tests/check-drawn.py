"""Checks, on a virtual X11 desktop with a tray (scripts/with-desktop.sh),
that a Tovinex started by the given command draws what it draws through
Qt's SVG plugins: one of its faces in the tray, and its window's icon.
    check-drawn.py FACES_DIR command [args...]"""

import os
import re
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "..", "tests", "desktop"), os.path.join(here, "..", "..", "tests", "e2e")]

import desktop  # noqa: E402
import faces  # noqa: E402
from desktop import Failure, wait_for  # noqa: E402
from tovinex_e2e import tray_host  # noqa: E402

TIMEOUT = 30
# The command may install the program first.
START_TIMEOUT = 600


def icon_pixels(window_id):
    """The ARGB pixels of the window's _NET_WM_ICON, all its sizes, without
    their widths and heights; empty when it has none."""
    text = desktop.run("xprop", "-id", str(window_id), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON",
                       check=False).stdout.decode(errors="replace")
    numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []
    pixels = []
    while len(numbers) >= 2:
        width, height = numbers[:2]
        pixels += numbers[2:2 + width * height]
        numbers = numbers[2 + width * height:]
    return pixels


def main():
    faces_dir, command = sys.argv[1], sys.argv[2:]
    program = subprocess.Popen(command)
    try:
        def docked():
            if program.poll() is not None:
                raise Failure("the command ended with %d before the program docked" % program.returncode)
            return next((w for w in desktop.windows_of(program.pid) if tray_host(w.id)), None)

        icon = wait_for(docked, START_TIMEOUT, "tray icon of the program", interval=0.5)
        book = faces.FaceBook(faces_dir)
        face = wait_for(lambda: book.face(*desktop.capture(icon)), TIMEOUT, "face in the tray icon")
        window = wait_for(lambda: next((w for w in desktop.windows_of(program.pid)
                                        if desktop.window_name(w.id) == "Tovinex"), None),
                          TIMEOUT, "settings window")
        opaque = sum(1 for argb in icon_pixels(window.id) if argb >> 24)
        if not opaque:
            raise Failure("the settings window has no icon, or a blank one")
        print("check-drawn: the tray shows the %s face; the window's icon has %d opaque pixels" % (face, opaque))
    except Failure as failure:
        print("check-drawn: %s" % failure, file=sys.stderr)
        return 1
    finally:
        program.kill()
        program.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
