"""The program on a Wayland desktop as its tray and the clipboard's own tools
see it: the StatusNotifierItem and its dbusmenu menu, read over the session
bus as the tray reads them, and the clipboard through wl-clipboard."""

import json
import os
import shutil
import subprocess
import xml.etree.ElementTree

import quote_oracle
from desktop import Failure, run, wait_for
from tovinex_e2e import BALLOON_TITLE, STEP

HELD_TEXT = "held by the test"
MENU = ["Отключить", "Настройки", "Скопировать последнюю цитату", None, "Выход"]


def bus(*arguments):
    return json.loads(run("busctl", "--user", "--json=short", *arguments).stdout)["data"]


def start_program(options, processes, work, platform=None):
    """The program from a folder of its own, on its own choice of platform or
    on the one given; its output in program-PLATFORM.log."""
    program = os.path.join(work, "Tovinex")
    shutil.copy2(options.program, program)
    environment = dict(os.environ)
    environment.pop("QT_QPA_PLATFORM", None)
    if platform:
        environment["QT_QPA_PLATFORM"] = platform
    with open(os.path.join(work, "program-%s.log" % (platform or "own-choice")), "wb") as output:
        return processes.start([program], cwd=work, env=environment, stdout=output, stderr=subprocess.STDOUT)


class TrayItem:
    """The program's icon as the tray has it registered."""

    def __init__(self, timeout=STEP * 2):
        def registered():
            done = run("busctl", "--user", "--json=short", "get-property", "org.kde.StatusNotifierWatcher",
                       "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                       check=False)  # until the tray brings the watcher
            items = json.loads(done.stdout)["data"] if done.returncode == 0 else []
            return items[0] if items else None

        service, path = wait_for(registered, timeout, "icon registered with the tray's watcher").split("/", 1)
        self.service, self.path = service, "/" + path

    def property(self, name):
        return bus("get-property", self.service, self.path, "org.kde.StatusNotifierItem", name)

    def menu(self):
        """The menu's items as the tray reads them: (id, properties), a
        separator's caption None."""
        _, (_, _, children) = bus("call", self.service, self.property("Menu"), "com.canonical.dbusmenu", "GetLayout",
                                  "iias", "--", "0", "-1", "0")
        items = []
        for child in children:
            item_id, properties, _ = child["data"]
            items.append((item_id, {name: value["data"] for name, value in properties.items()}))
        return items

    def check_menu(self):
        """The menu reads as the program's, in order, every item enabled."""
        menu = self.menu()
        captions = [None if p.get("type") == "separator" else p.get("label") for _, p in menu]
        disabled = [p.get("label") for _, p in menu if p.get("enabled") is False]
        if captions != MENU or disabled:
            raise Failure("the menu as the tray reads it: %r, disabled %r" % (menu, disabled))
        return "menu %s, all enabled; the default item carries %r" % (captions, menu[1][1])

    def activate(self):
        """What the tray does on a click on the icon."""
        run("busctl", "--user", "call", self.service, self.path, "org.kde.StatusNotifierItem", "Activate", "ii", "0",
            "0")

    def choose(self, caption):
        """What the tray does when the user picks an item of its menu."""
        item_id = next(i for i, p in self.menu() if p.get("label") == caption)
        run("busctl", "--user", "call", self.service, self.property("Menu"), "com.canonical.dbusmenu", "Event",
            "isvu", str(item_id), "clicked", "s", "", "0")


def grab(screenshot, area):
    """The screen's pixels in area (x, y, width, height), as RGB bytes, from
    grim or a tool called as grim is."""
    ppm = run(screenshot, "-g", "%d,%d %dx%d" % area, "-t", "ppm", "-").stdout
    # P6, width, height, maximum, then the pixels.
    fields = ppm.split(maxsplit=4)
    return fields[4][:area[2] * area[3] * 3]


def check_notification(server, summary, body, quote):
    """The notification as a server that reads its mark-up shows it: the
    title, and the quote's lines with their <nick>s."""
    try:
        text = "".join(xml.etree.ElementTree.fromstring("<markup>%s</markup>" % body).itertext())
    except xml.etree.ElementTree.ParseError as error:
        raise Failure("%s got a body its mark-up reader cannot read (%s): %r" % (server, error, body))
    if summary != BALLOON_TITLE or text != quote_oracle.balloon_text(quote):
        raise Failure("%s shows %r / %r, not %r / %r" % (server, summary, text, BALLOON_TITLE,
                                                          quote_oracle.balloon_text(quote)))


def clipboard():
    done = run("wl-paste", "--no-newline", check=False)
    return done.stdout.decode() if done.returncode == 0 else None


def hold_clipboard(processes):
    """The test's own text on the clipboard, for a copy to replace; the holder
    ends when it does."""
    holder = processes.start(["wl-copy", "--foreground", HELD_TEXT], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    wait_for(lambda: clipboard() == HELD_TEXT, STEP, "clipboard held by wl-copy")
    return holder


def expect_copied(holder, expected, after):
    wait_for(lambda: clipboard() == expected, STEP, "quote on the clipboard " + after)
    holder.wait(STEP)  # it lost the clipboard to the program
