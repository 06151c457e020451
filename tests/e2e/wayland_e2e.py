"""What the tests on Wayland desktops share: the program started on its own
choice of platform or natively, its icon and menu as the desktop's
status-notifier host reads them over D-Bus, the text of its notification,
the screen and the clipboard through the compositor's tools (grim's way of
being called, wl-clipboard), and the run of a test from its arguments to its
report."""

import argparse
import json
import os
import shutil
import subprocess
import time
import xml.etree.ElementTree

import faces
import quote_oracle
from desktop import Failure, run, wait_for
from tovinex_e2e import BALLOON_TITLE, HELD_TEXT, QUIET, STEP, log, run_test, served_quote, start_site

MENU = ["Отключить", "Настройки", "Скопировать последнюю цитату", None, "Выход"]


def bus(*arguments):
    return json.loads(run("busctl", "--user", "--json=short", *arguments).stdout)["data"]


class Program:
    """A copy of the program, started in the work folder, which becomes its
    settings' folder; on Qt's platform given, or on its own choice. A
    desktop's test adds how it finds the program's windows, windows(title)."""

    def __init__(self, options, processes, work, platform=None):
        self.faces = faces.FaceBook(options.faces)
        self.item = None
        program = os.path.join(work, "Tovinex")
        shutil.copy2(options.program, program)
        environment = dict(os.environ)
        environment.pop("QT_QPA_PLATFORM", None)
        if platform:
            environment["QT_QPA_PLATFORM"] = platform
        with open(os.path.join(work, "program-%s.log" % (platform or "own-choice")), "wb") as output:
            self.process = processes.start([program], cwd=work, env=environment, stdout=output,
                                           stderr=subprocess.STDOUT)

    def end(self):
        self.process.terminate()
        self.process.wait(STEP)

    def expect_exit_question(self, screenshot, close):
        """The menu's "Выход" asks the exit question, which screenshot()
        takes and close(window) closes; closed, the program runs on, and
        ends here."""
        self.item.choose("Выход")
        question = wait_for(lambda: self.windows("Confirm"), STEP, "exit confirmation after the menu's Выход")[0]
        screenshot()
        close(question)
        wait_for(lambda: not self.windows("Confirm"), STEP, "exit confirmation closing")
        time.sleep(QUIET)
        if self.process.poll() is not None:
            raise Failure("the program ended when its exit confirmation was closed")
        self.end()
        log("ok: the menu's Выход asks the exit question; closed, the program runs on")


class TrayItem:
    """The program's status-notifier item, as the host reads and drives it."""

    def __init__(self, host):
        def registered():
            done = run("busctl", "--user", "--json=short", "get-property", "org.kde.StatusNotifierWatcher",
                       "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                       check=False)  # until the host brings the watcher
            items = json.loads(done.stdout)["data"] if done.returncode == 0 else []
            return items[0] if items else None

        # The watchers write an item as the bus name and its path, waybar's
        # with "/" between them, GNOME's with "@".
        listed = wait_for(registered, STEP * 2, "icon registered with %s's watcher" % host)
        self.listed = listed
        service, path = listed.split("@", 1) if "@" in listed else listed.split("/", 1)
        self.service, self.path = service, "/" + path.lstrip("/")

    def property(self, name):
        return bus("get-property", self.service, self.path, "org.kde.StatusNotifierItem", name)

    def expect_tooltip(self):
        """The tooltip's title; returns what the test reports of it."""
        tooltip = self.property("ToolTip")
        if tooltip[2] != "Kvotarium copypaster":
            raise Failure("the tray's tooltip is %r" % (tooltip,))
        return "tooltip %r" % tooltip[2]

    def menu(self):
        """The menu's items as the host reads them: (id, properties), a
        separator's caption None."""
        _, (_, _, children) = bus("call", self.service, self.property("Menu"), "com.canonical.dbusmenu",
                                  "GetLayout", "iias", "--", "0", "-1", "0")
        items = []
        for child in children:
            item_id, properties, _ = child["data"]
            items.append((item_id, {name: value["data"] for name, value in properties.items()}))
        return items

    def expect_menu(self):
        """The menu as it stands after the start, all enabled; returns what
        the test reports of it."""
        menu = self.menu()
        captions = [None if p.get("type") == "separator" else p.get("label") for _, p in menu]
        disabled = [p.get("label") for _, p in menu if p.get("enabled") is False]
        if captions != MENU or disabled:
            raise Failure("the menu as the tray reads it: %r, disabled %r" % (menu, disabled))
        return "menu %s, all enabled; the default item carries %r" % (captions, menu[1][1])

    def activate(self):
        """What the host does on a click on the icon."""
        run("busctl", "--user", "call", self.service, self.path, "org.kde.StatusNotifierItem", "Activate", "ii",
            "0", "0")

    def choose(self, caption):
        """What the host does when the user picks an item of its menu."""
        item_id = next(i for i, p in self.menu() if p.get("label") == caption)
        run("busctl", "--user", "call", self.service, self.property("Menu"), "com.canonical.dbusmenu", "Event",
            "isvu", str(item_id), "clicked", "s", "", "0")


def expect_notification_text(server, summary, body, quote):
    """The notification as the server took it: the title, and the body's
    mark-up read as text, with the quote's <nick> lines whole."""
    try:
        text = "".join(xml.etree.ElementTree.fromstring("<markup>%s</markup>" % body).itertext())
    except xml.etree.ElementTree.ParseError as error:
        raise Failure("%s got a body its mark-up reader cannot read (%s): %r" % (server, error, body))
    if summary != BALLOON_TITLE or text != quote_oracle.balloon_text(quote):
        raise Failure("%s shows %r / %r, not %r / %r" % (server, summary, text, BALLOON_TITLE,
                                                          quote_oracle.balloon_text(quote)))


def grab(screenshot, area):
    """The screen's pixels in area (x, y, width, height), as RGB bytes, from
    grim or a tool called as grim is."""
    ppm = run(screenshot, "-g", "%d,%d %dx%d" % area, "-t", "ppm", "-").stdout
    # P6, width, height, maximum, then the pixels.
    fields = ppm.split(maxsplit=4)
    return fields[4][:area[2] * area[3] * 3]


def clipboard():
    """The clipboard as wl-paste reads it, through the compositor's clipboard
    tool protocol; None while it holds no text."""
    done = run("wl-paste", "--no-newline", check=False)
    return done.stdout.decode() if done.returncode == 0 else None


def hold_clipboard(processes):
    """The test's own text on the clipboard, for a copy to replace; the holder
    ends when it loses the clipboard."""
    holder = processes.start(["wl-copy", "--foreground", HELD_TEXT], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    wait_for(lambda: clipboard() == HELD_TEXT, STEP, "clipboard held by wl-copy")
    return holder


def expect_copied(holder, expected, after):
    wait_for(lambda: clipboard() == expected, STEP, "quote on the clipboard " + after)
    holder.wait(STEP)  # it lost the clipboard to the program


def main(description, scenarios, screenshot, prefix, add_arguments=lambda parser: None):
    """Runs a test: scenarios(options, processes, work, quote) with the sample
    site serving, and on a failure screenshot(options, path) and the logs."""
    parser = argparse.ArgumentParser(description=description)
    for name in ["program", "site", "faces", "artifacts"]:
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--port", required=True, type=int)
    add_arguments(parser)
    options = parser.parse_args()
    # The folder is given, writable; what an earlier run left goes.
    os.makedirs(options.artifacts, exist_ok=True)
    for name in os.listdir(options.artifacts):
        os.remove(os.path.join(options.artifacts, name))

    def go(processes, work):
        site = start_site(processes, options.site, options.port, work)
        scenarios(options, processes, work, served_quote(options.port))
        site.terminate()
        log("passed; screenshots in %s" % options.artifacts)

    return run_test(options.port, prefix, go, lambda: screenshot(options, os.path.join(options.artifacts, "failure.png")))
