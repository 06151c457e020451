#!/usr/bin/env python3
"""Tovinex on KDE Plasma 5 or 6: kwin_wayland with plasmashell's panel, its
system tray and Plasma's notifications, checked from outside with kwin's own
services, the screen as kwin shows it, the clipboard's tools and the tray's
D-Bus interfaces.

    tovinex_kde.py --program P --site S --port N --faces DIR --artifacts DIR --platform xwayland|wayland

Run it on a desktop of its own: scripts/with-kde.sh python3 tovinex_kde.py ...
The program runs on its own choice of platform (X11 through Xwayland) or
natively on Wayland: its icon and face in the panel's tray, its tooltip and
menu as the tray reads them, its first notification as it reaches Plasma, the
copy from the notification's default action and from the menu while another
program's window has the keyboard, through Xwayland the minimise to the tray
and the tray's click that shows the window again, and the exit question from
the menu.
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "desktop"))

import desktop
import quote_oracle
import wayland_e2e
from desktop import Failure, run, wait_for
from tovinex_e2e import STEP, log
from wayland_e2e import TrayItem, expect_copied, hold_clipboard

SCREEN = (1024, 768)
# The rows of the panel at the screen's foot that the tray's icons take, in
# its right half, where the tray sits left of the clock, with a row of the
# panel's bare ground above them: inside Plasma 5's panel, the screen's width
# from row 724 down, and inside Plasma 6's, which floats 8 pixels off the
# screen's edges, rows 720 to 759.
TRAY = (SCREEN[0] // 2, 726, SCREEN[0] // 2 - 16, 32)
GROUND_TOLERANCE = 24  # how far a pixel of the panel's ground may be off the bare ground above it


class Screen:
    """kwin's screen, as the X server it shows its output on has it
    (scripts/with-kde.sh)."""

    def __init__(self, artifacts):
        self.display = "DISPLAY=" + os.environ["TOVINEX_KDE_SCREEN"]
        self.artifacts = artifacts

    def read(self, area, *output, check=True):
        """ImageMagick's import of the screen, or of an area (x, y, width,
        height) of it."""
        crop = ["-crop", "%dx%d+%d+%d" % (area[2], area[3], area[0], area[1]), "+repage"] if area else []
        return run("env", self.display, "import", "-window", "root", *crop, *output, check=check)

    def grab(self, area):
        """The pixels in area, as RGB bytes."""
        return self.read(area, "-depth", "8", "rgb:-").stdout

    def save(self, name, area=None, scale=1, check=True):
        zoom = ["-filter", "point", "-resize", "%d%%" % (scale * 100)] if scale > 1 else []
        self.read(area, *zoom, os.path.join(self.artifacts, name), check=check)


class Program(wayland_e2e.Program):
    """The program as kwin and plasmashell show it."""

    def __init__(self, options, processes, work, platform, screen):
        super().__init__(options, processes, work, platform)
        self.screen = screen
        self.work = work
        self.on_x11 = None  # whether the program runs on X11, once known

    def windows(self, title):
        """The windows of that title shown: as kwin's window search lists
        them, or, on X11, as xdotool does, since the search leaves out a
        dialog that belongs to another window."""
        if self.on_x11:
            return desktop.window_ids("--name", "^%s$" % title)
        return self.managed_windows(title)

    @staticmethod
    def managed_windows(title):
        """The windows of that title kwin manages, minimised ones too."""
        found = wayland_e2e.bus("call", "org.kde.KWin", "/WindowsRunner", "org.kde.krunner1", "Match", "s", title)
        return [match[0] for match in found[0] if match[1] == title]

    def on_windows(self, title, action):
        """kwin does action (a statement of its scripts on `window`) to the
        windows of that title, as its buttons would."""
        script = os.path.join(self.work, "windows.js")
        with open(script, "w") as file:
            # KWin 6 lists the windows with windowList, KWin 5 with clientList.
            file.write("for (const window of (workspace.windowList || workspace.clientList).call(workspace))\n"
                       "  if (window.caption == %s) %s;\n" % (json.dumps(title), action))
        number = wayland_e2e.bus("call", "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript", "ss",
                                 script, "tovinex-windows")[0]
        try:
            # KWin 6 serves the script at this path, KWin 5 at /number.
            path = "/Scripting/Script%d" % number
            if run("busctl", "--user", "call", "org.kde.KWin", path, "org.kde.kwin.Script", "run",
                   check=False).returncode != 0:
                run("busctl", "--user", "call", "org.kde.KWin", "/%d" % number, "org.kde.kwin.Script", "run")
        finally:
            run("busctl", "--user", "call", "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                "s", "tovinex-windows")

    def icon(self):
        """Where the tray draws the program's icon: the leftmost thing drawn on
        the panel's ground in the tray's half, as the tray puts applications'
        icons before its own and the clock. Each column's ground is its top
        row's colour: Plasma 6's panel lets the wallpaper through, which
        shades it along the row."""
        rgb = self.screen.grab(TRAY)
        width, height = TRAY[2], TRAY[3]
        pixels = [[rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] for x in range(width)] for y in range(height)]

        def drawn(x, y):
            return max(abs(a - b) for a, b in zip(pixels[y][x], pixels[0][x])) > GROUND_TOLERANCE

        columns = [x for x in range(width) if any(drawn(x, y) for y in range(height))]
        if not columns:
            return None
        left = right = columns[0]
        while right + 1 in columns:
            right += 1
        rows = [y for y in range(height) if any(drawn(x, y) for x in range(left, right + 1))]
        return TRAY[0] + left, TRAY[1] + rows[0], right - left + 1, rows[-1] - rows[0] + 1

    def face(self):
        area = self.icon()
        return self.faces.face(area[2], area[3], self.screen.grab(area)) if area else None

    def expect_face(self, expected, after):
        wait_for(lambda: self.face() == expected, STEP, "%s face in the tray %s" % (expected, after))


class Notifications:
    """The notifications that reach Plasma, as the session bus carries them."""

    def __init__(self, processes, work):
        self.path = os.path.join(work, "notifications.json")
        with open(self.path, "wb") as output:
            processes.start(["busctl", "--user", "--json=short", "monitor", "org.freedesktop.Notifications"],
                            stdout=output, stderr=subprocess.DEVNULL)

        def monitoring():  # once it sees a call of ours go by
            run("busctl", "--user", "call", "org.freedesktop.Notifications", "/", "org.freedesktop.DBus.Peer", "Ping")
            return self.calls("Ping")

        wait_for(monitoring, STEP, "monitor of the notifications on the session bus")

    def messages(self):
        with open(self.path, "rb") as file:
            lines = file.read().decode().splitlines(keepends=True)
        return [json.loads(line) for line in lines if line.endswith("\n")]

    def calls(self, member):
        return [m for m in self.messages() if m["type"] == "method_call" and m.get("member") == member]

    def first(self):
        """The program's first notification: its id, as Plasma answered,
        title and text."""
        def answered():
            messages = self.messages()
            for call in messages:
                if call["type"] == "method_call" and call.get("member") == "Notify" and \
                        call["payload"]["data"][0] == "Tovinex":
                    for reply in messages:
                        if reply["type"] == "method_return" and reply.get("reply_cookie") == call["cookie"] and \
                                reply.get("destination") == call["sender"]:
                            return reply["payload"]["data"][0], call["payload"]["data"][3:5]
            return None

        number, (summary, body) = wait_for(answered, STEP, "new quote's notification taken by Plasma")
        return number, summary, body


def work_elsewhere(processes):
    """Another program's window, where the user works on: the process and its
    window."""
    other = processes.start(["xmessage", "-geometry", "+40+40", "another program"])
    return other, wait_for(lambda: desktop.search("--class", "^Xmessage$"), STEP, "another program's window")[0]


def give_focus(window):
    """What a click on the window does."""
    if desktop.active_window() != window.id:
        desktop.activate(window.id)
    wait_for(lambda: desktop.active_window() == window.id, STEP, "another program's window taking the focus")


def check(options, processes, work, quote):
    screen = Screen(options.artifacts)
    notifications = Notifications(processes, work)
    natively = options.platform == "wayland"
    program = Program(options, processes, work, "wayland" if natively else None, screen)
    wait_for(lambda: program.windows("Tovinex"), STEP, "settings window")
    program.on_x11 = bool(desktop.window_ids("--name", "^Tovinex$"))
    if program.on_x11 == natively:
        raise Failure("with QT_QPA_PLATFORM %s the program %s on X11" % (
            "=wayland" if natively else "unset", "runs" if program.on_x11 else "does not run"))
    form = "natively on Wayland" if natively else "through Xwayland"
    program.item = TrayItem("Plasma")
    number, summary, body = notifications.first()
    wayland_e2e.expect_notification_text("Plasma", summary, body, quote)
    program.expect_face("laughing", "with the new quote's notification up")
    icon = program.icon()
    time.sleep(0.5)  # the notification's first paint, for the screenshot
    screen.save("kde-notification.png")
    screen.save("kde-tray-icon-x6.png", (icon[0] - 40, TRAY[1], icon[2] + 80, TRAY[3]), scale=6)
    log("ok: %s the icon docks in Plasma's tray at %s, laughing, and Plasma takes the quote's notification "
        "(id %d) with its <nick> lines" % (form, icon, number))

    log("ok: %s; %s" % (program.item.expect_tooltip(), program.item.expect_menu()))

    # The copies come while another program has the keyboard, as they do for
    # a program in the tray; each made with the focus there again, as one of
    # the program's windows may have taken it.
    expected = quote_oracle.clipboard_text(quote)
    other, window = work_elsewhere(processes)
    give_focus(window)
    holder = hold_clipboard(processes)
    run("busctl", "--user", "call", "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.kde.NotificationManager", "InvokeAction", "us", str(number), "default")
    expect_copied(holder, expected, "after the notification's default action")
    program.expect_face("smiling", "after the notification's copy")
    log("ok: with another window focused, the notification's default action copied the quote (wl-paste) and "
        "the face smiles")

    give_focus(window)
    holder = hold_clipboard(processes)
    program.item.choose("Скопировать последнюю цитату")
    expect_copied(holder, expected, "after the menu's copy")
    log("ok: with another window focused, the menu's copy copied the quote")
    other.terminate()

    # Natively the program is told nothing of its minimising, which Wayland
    # leaves to the compositor: there the window stays in the task manager.
    if not natively:
        program.on_windows("Tovinex", "window.minimized = true")
        wait_for(lambda: not program.managed_windows("Tovinex"), STEP, "settings window hiding to the tray on "
                 "minimise")
        program.item.activate()
        wait_for(lambda: program.windows("Tovinex"), STEP, "settings window back on the tray's click")
        log("ok: minimised, the settings window hides to the tray, and the tray's click shows it again")

    def confirmation_screenshot():
        time.sleep(0.5)  # its first paint
        screen.save("kde-confirmation.png")

    program.expect_exit_question(confirmation_screenshot, lambda question: program.on_windows("Confirm", "window.closeWindow()"))


def main():
    return wayland_e2e.main(
        __doc__.split("\n\n")[0], check, lambda options, path: Screen(options.artifacts).save(path, check=False),
        "tovinex-kde-", lambda parser: parser.add_argument("--platform", choices=["xwayland", "wayland"], required=True))


if __name__ == "__main__":
    sys.exit(main())
