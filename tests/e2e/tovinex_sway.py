#!/usr/bin/env python3
"""Tovinex on a Wayland desktop: sway with waybar as the StatusNotifier tray
and mako as the notification server, checked from outside with sway's,
mako's and the clipboard's own tools and the tray's D-Bus interfaces.

    tovinex_sway.py --program P --site S --port N --faces DIR --artifacts DIR --desktop tray|no-tray

Run it on a desktop of its own: scripts/with-sway.sh [--no-bar] python3 tovinex_sway.py ...
With a tray: the program on its own choice of platform (X11 through
Xwayland), its icon, tooltip, faces and menu as waybar reads them, the copy
from mako's default action and from the menu, activation and "Выход"; then
natively on Wayland, a second start bringing the settings window forward and
the copy from mako. Without a tray: OK keeps the window,
and waybar started later takes the icon, after which OK hides it.
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "desktop"))

import quote_oracle
import tovinex_e2e
import wayland_e2e
from desktop import Failure, run, wait_for
from tovinex_e2e import STEP, log
from wayland_e2e import TrayItem, expect_copied, hold_clipboard

BAR_HEIGHT = 26
BAR_BACKGROUND = bytes((0x30, 0x30, 0x30))
SCREEN = (1024, 768)


def sway_nodes():
    """Every node of sway's tree, the floating ones too."""
    def walk(node):
        yield node
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            yield from walk(child)

    return walk(json.loads(run("swaymsg", "-t", "get_tree").stdout))


def sway_windows(pid):
    """The program's windows sway shows: title, shell, content rectangle and
    sway's id."""
    return [(node["name"], node["shell"],
             (node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"],
              node["window_rect"]["width"], node["window_rect"]["height"]), node["id"])
            for node in sway_nodes() if node.get("pid") == pid and node.get("visible")]


def focused_pid():
    return next((node["pid"] for node in sway_nodes() if node.get("focused") and node.get("pid")), None)


def work_elsewhere(processes):
    """Another program's window takes the keyboard, as while the user works on."""
    other = processes.start(["weston-clickdot"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: focused_pid() == other.pid, STEP, "another program's window taking the focus")
    return other


def ids(windows):
    return [w[3] for w in windows]


def grab(area):
    return wayland_e2e.grab("grim", area)


class Program(wayland_e2e.Program):
    def windows(self, title):
        return [w for w in sway_windows(self.process.pid) if w[0] == title]

    def settings_window(self):
        return wait_for(lambda: self.windows("Tovinex"), STEP, "settings window")[0]

    def press_ok(self, window=None, again=False):
        """OK from the keyboard, as this headless desktop has no pointer: the
        settings window takes the focus, and OK is the third stop after the
        interval field, or has kept it."""
        run("swaymsg", "[con_id=%d] focus" % (window or self.settings_window())[3])
        time.sleep(0.3)
        # wtype brings a keyboard of its own, whose keymap Xwayland takes a
        # moment to load: keys sent at once are lost.
        run("wtype", "-s", "500", "-d", "40", *([] if again else ["-k", "Tab"] * 3), "-k", "space")

    def docked_item(self):
        self.item = TrayItem("waybar")
        return self.item

    def icon(self):
        """Where waybar draws the icon: what differs from the bar's ground."""
        width = SCREEN[0]
        rgb = grab((0, 0, width, BAR_HEIGHT))
        columns = [x for x in range(width) for y in range(BAR_HEIGHT)
                   if rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] != BAR_BACKGROUND]
        rows = [y for y in range(BAR_HEIGHT) for x in range(width)
                if rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] != BAR_BACKGROUND]
        if not columns:
            return None
        return min(columns), min(rows), max(columns) - min(columns) + 1, max(rows) - min(rows) + 1

    def face(self):
        area = self.icon()
        return self.faces.face(area[2], area[3], grab(area)) if area else None

    def expect_face(self, expected, after):
        wait_for(lambda: self.face() == expected, STEP, "%s face in waybar %s" % (expected, after))


def notifications():
    """What mako shows, as it lists it on the bus: makoctl's own list is
    JSON up to mako 1.8 and text from 1.9 on."""
    listed = wayland_e2e.bus("call", "org.freedesktop.Notifications", "/fr/emersion/Mako", "fr.emersion.Mako",
                             "ListNotifications")
    return [{name: value["data"] for name, value in n.items()} for n in (listed[0] if listed else [])]


def expect_notification(quote):
    shown = wait_for(lambda: [n for n in notifications() if n["app-name"] == "Tovinex"], STEP,
                     "new quote's notification in mako")[0]
    wayland_e2e.expect_notification_text("mako", shown["summary"], shown["body"], quote)
    return shown


def start_mako(processes, work):
    with open(os.path.join(work, "mako.log"), "wb") as output:
        processes.start(["mako", "--font", "DejaVu Sans 10", "--width", "420", "--height", "200",
                         "--default-timeout", "0"], stdout=output, stderr=subprocess.STDOUT)
    wait_for(lambda: b"true" in run("busctl", "--user", "call", "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "NameHasOwner", "s",
                                    "org.freedesktop.Notifications").stdout, STEP, "mako on the session bus")


def through_xwayland(options, processes, work, quote):
    expected = quote_oracle.clipboard_text(quote)
    program = Program(options, processes, work)
    _, shell, _, _ = program.settings_window()
    if shell != "xwayland":
        raise Failure("with QT_QPA_PLATFORM unset the program runs on %s, not through Xwayland" % shell)
    program.docked_item()
    expect_notification(quote)
    program.expect_face("laughing", "with the new quote's notification up")
    time.sleep(0.5)
    run("grim", os.path.join(options.artifacts, "sway-notification.png"))
    icon = program.icon()
    run("grim", "-g", "%d,%d %dx%d" % (icon[0] - 40, 0, icon[2] + 80, BAR_HEIGHT), "-s", "6",
        os.path.join(options.artifacts, "sway-tray-icon-x6.png"))
    log("ok: through Xwayland the icon docks in waybar at %s, laughing, and mako shows the quote with its "
        "<nick> lines" % (icon,))

    log("ok: %s; %s" % (program.item.expect_tooltip(), program.item.expect_menu()))

    # The copies come while no window of the program has the focus, as they
    # do for a program in the tray.
    program.press_ok()
    wait_for(lambda: not program.windows("Tovinex"), STEP, "settings window hiding on OK")
    other = work_elsewhere(processes)
    log("ok: OK hides the settings window")
    holder = hold_clipboard(processes)
    run("makoctl", "invoke")
    expect_copied(holder, expected, "after mako's default action")
    program.expect_face("smiling", "after the notification's copy")
    log("ok: mako's default action copied the quote (wl-paste) and the face smiles")

    program.item.choose("Отключить")
    program.expect_face("frowning", "after pausing from the tray's menu")
    if program.item.menu()[0][1].get("label") != "Включить":
        raise Failure("after pausing the first item reads %r" % program.item.menu()[0][1].get("label"))
    holder = hold_clipboard(processes)
    program.item.choose("Скопировать последнюю цитату")
    expect_copied(holder, expected, "after the menu's copy")
    program.expect_face("smiling", "after the menu's copy")
    program.item.choose("Включить")
    wait_for(lambda: program.item.menu()[0][1].get("label") == "Отключить", STEP, "first item back to Отключить")
    other.terminate()
    log("ok: from the tray's menu, pausing frowns and renames the first item, the copy copies and smiles, "
        "resuming renames it back")

    program.item.activate()
    program.settings_window()
    log("ok: the tray's activation of the icon shows the settings window")

    program.expect_exit_question(
        lambda: run("grim", os.path.join(options.artifacts, "sway-confirmation.png")),
        lambda question: run("swaymsg", "[con_id=%d] kill" % question[3]))


def natively(options, processes, work, quote):
    for notification in notifications():
        run("makoctl", "dismiss", "-n", str(notification["id"]))
    program = Program(options, processes, work, platform="wayland")
    _, shell, _, _ = program.settings_window()
    if shell != "xdg_shell":
        raise Failure("with QT_QPA_PLATFORM=wayland the program runs on %s" % shell)
    program.docked_item()
    expect_notification(quote)
    program.press_ok()
    wait_for(lambda: not program.windows("Tovinex"), STEP, "settings window hiding on OK, natively")
    other = work_elsewhere(processes)
    holder = hold_clipboard(processes)
    run("makoctl", "invoke")
    expect_copied(holder, quote_oracle.clipboard_text(quote), "after mako's default action, natively")
    program.expect_face("smiling", "after the notification's copy, natively")
    log("ok: natively on Wayland, mako's default action copied the quote and the face smiles")
    # Last: the copy in another folder shows a notification of its own.
    environment = dict(os.environ, QT_QPA_PLATFORM="wayland")
    log("  " + tovinex_e2e.second_start(
        os.path.join(work, "Tovinex"), environment, work, os.path.join(work, "Tovinex.ini"),
        lambda: next(iter(program.windows("Tovinex")), None), lambda window: focused_pid() == program.process.pid,
        lambda pid: next((w for w in sway_windows(pid) if w[0] == "Tovinex"), None)))
    log("ok: natively, a second start brought the settings window forward and ended without a window, a check "
        "or a write; a copy in another folder ran beside")
    other.terminate()
    program.end()


def without_tray(options, processes, work):
    program = Program(options, processes, work)
    window = program.settings_window()
    program.press_ok(window)
    wait_for(lambda: len(program.windows("Tovinex")) == 2, STEP, "notice beside the settings window after OK")
    if window[3] not in ids(program.windows("Tovinex")):
        raise Failure("without a tray OK hid the settings window")
    time.sleep(0.5)
    run("grim", os.path.join(options.artifacts, "sway-no-tray.png"))
    log("ok: without a tray OK keeps the settings window and tells why")
    with open(os.path.join(work, "waybar.log"), "wb") as output:
        processes.start(["waybar"], stdout=output, stderr=subprocess.STDOUT)
    program.docked_item()
    program.expect_face("laughing", "in a tray started later")
    time.sleep(0.5)
    run("grim", os.path.join(options.artifacts, "sway-late-tray.png"))
    notice = next(w for w in program.windows("Tovinex") if w[3] != window[3])
    run("swaymsg", "[con_id=%d] kill" % notice[3])
    wait_for(lambda: ids(program.windows("Tovinex")) == [window[3]], STEP, "notice closing")
    program.press_ok(window, again=True)
    wait_for(lambda: window[3] not in ids(program.windows("Tovinex")), STEP, "settings window hiding on OK")
    program.end()
    log("ok: waybar started later takes the icon, and OK then hides the window")


def scenarios(options, processes, work, quote):
    start_mako(processes, work)
    if options.desktop == "tray":
        through_xwayland(options, processes, work, quote)
        natively(options, processes, work, quote)
    else:
        without_tray(options, processes, work)


def main():
    return wayland_e2e.main(
        __doc__.split("\n\n")[0], scenarios, lambda _, path: run("grim", path, check=False), "tovinex-sway-",
        lambda parser: parser.add_argument("--desktop", choices=["tray", "no-tray"], required=True))


if __name__ == "__main__":
    sys.exit(main())
