#!/usr/bin/env python3
"""Tovinex from start to exit on the current X display, driven like a user
with the pointer and the keyboard and checked from outside: the icon in the
tray and its faces, the balloons, the clipboard, the menu, a second start,
the exit question and the settings file.

    tovinex_e2e.py --program P --site S --port N --faces DIR --artifacts DIR [--notifications dunst]

P is a build of the program aimed at 127.0.0.1:N, S the sample site, DIR the
face pictures. With --notifications dunst a dunst of the test's own shows the
balloons over the session bus. Run it on a desktop of its own:
scripts/with-desktop.sh [--dbus] python3 tovinex_e2e.py ...
"""

import argparse
import collections
import ctypes
import fcntl
import http.client
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import xml.etree.ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "desktop"))

import desktop
import faces
import quote_oracle
from desktop import Failure, wait_for

STEP = 20  # seconds any one reaction may take, on a busy machine too
QUIET = 1.0  # seconds something must not happen after an action
# Qt on X11 counts the application inactive 100 ms after its last window lost
# the focus, and then closes any popup opened meanwhile: a tray menu opened
# that soon after a hide closes by itself. Seconds to wait that out, with room
# for a busy machine; no user clicks that fast.
DEACTIVATION = 0.5
TURN = 90  # seconds to wait while another run, of another build tree, has the port

BALLOON_TITLE = "Kvotarium пишет:"
SAVED_SETTINGS = b"[Tovinex]\r\nInterval=5\r\nAutostart=0\r\nrnd=0\r\n"
HELD_TEXT = "held by the test"
PROGRAM_LOG = "program.log"  # in the work folder: what the program under test wrote
SITE_REQUESTS = "site-requests.txt"  # in the work folder: the head of every request the sample site had
REPORTED_LOG = 4000  # characters of each log's end in a failure's report
# dunst as the test wants it: mark-up read, the title in bold above the text,
# and a left click as the default action (dunst's own only closes).
DUNSTRC = """[global]
    font = DejaVu Sans 10
    origin = top-right
    offset = 10x40
    width = 380
    markup = full
    format = "<b>%s</b>\\n%b"
    show_indicators = no
    mouse_left_click = do_action, close_current
    mouse_middle_click = close_current
    mouse_right_click = close_all
"""

# The settings window's design: a client of 274 x 207 that grows with the
# window; "Вручную" sits at 8,176 in it and "OK" at 192,176, both 75 x 25.
CLIENT_SIZE = (274, 207)
MANUAL_BUTTON_CENTRE = (8 + 75 / 2, 176 + 25 / 2)
OK_BUTTON_CENTRE = (192 + 75 / 2, 176 + 25 / 2)

# Where the pointer rests between actions: over no window, and away from the
# tray icon, whose tooltip would be a tooltip window of the program too.
REST = (60, 600)

PR_SET_PDEATHSIG = 1
STARTED = time.monotonic()


def log(message):
    print("%5.1fs %s" % (time.monotonic() - STARTED, message), flush=True)


def die_with_parent():
    """In a child: a signal when the test's process ends, however it ends, so
    that no site is left holding the port."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Processes:
    """What the test starts; ended by the test, last started first."""

    def __init__(self):
        self.started = []

    def start(self, command, **options):
        process = subprocess.Popen(command, preexec_fn=die_with_parent, **options)
        self.started.append(process)
        return process

    def end_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def take_turn(port):
    """The port is fixed when the program is built, so runs from different
    build trees take turns at it, holding a lock named after the port; the
    Debian roots the suite also runs in see the same folder of locks
    (scripts/in-debian-root.sh)."""
    locks = os.path.join(tempfile.gettempdir(), "tovinex-e2e-ports")
    os.makedirs(locks, exist_ok=True)
    if os.stat(locks).st_uid == os.getuid():
        os.chmod(locks, 0o1777)  # as /tmp: tests run as root and as nobody
    lock = open(os.path.join(locks, "%d.lock" % port), "w")

    def taken():
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False

    if not taken():
        log("waiting for another run of this test at port %d" % port)
        wait_for(taken, TURN, "turn at port %d from another run of this test" % port, interval=0.5)
    return lock


def start_site(processes, site, port, work):
    log_path = os.path.join(work, "site.log")
    # One quote heads the front page for the whole run.
    with open(log_path, "wb") as errors:
        process = processes.start([site, "--port", str(port), "--host", "127.0.0.1", "--change-seconds", "86400",
                                   "--log", os.path.join(work, SITE_REQUESTS)], stdout=subprocess.PIPE, stderr=errors)
    ready, _, _ = select.select([process.stdout], [], [], STEP)
    line = process.stdout.readline().decode() if ready else ""
    if line.strip() != "listening on %d" % port:
        with open(log_path, errors="replace") as errors:
            raise Failure("the sample site did not come up on port %d, which the program under test is built "
                          "to use; is the port taken? %s %s" % (port, line.strip(), errors.read().strip()))
    return process


def site_requests(work):
    """How many requests the sample site has had."""
    with open(os.path.join(work, SITE_REQUESTS), "rb") as heads:
        return sum(1 for line in heads if line.startswith(b"GET "))


def served_quote(port):
    """The first quote of the site's front page, as the program should decode it."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=STEP)
    connection.request("GET", "/")
    response = connection.getresponse()
    page = response.read()
    connection.close()
    if response.status != 200 or b"127.0.0.1" not in page:
        raise Failure("the sample site's front page: status %d" % response.status)
    quote = quote_oracle.quote_of_page(page)
    # What this test means to show about the copy.
    text = quote_oracle.clipboard_text(quote)
    if not ("\r\n" in text and text.startswith("<") and ">" in text and any("а" <= c <= "я" for c in text)):
        raise Failure("the sample site's first quote no longer has Cyrillic lines of <nick> talk: %r" % text)
    return quote


def settings_window_of(pid):
    found = [w for w in desktop.windows_of(pid) if not w.override_redirect and desktop.window_name(w.id) == "Tovinex"]
    return found[0] if found else None


def second_start(program, environment, work, ini, settings_window,
                 has_keyboard=lambda window: desktop.active_window() == window.id, window_of=settings_window_of):
    """Starts program again beside the running copy in work, whose settings
    window is hidden: the second start must end at once, having asked the
    site nothing and written nothing, and the settings window of the running
    copy come forward (settings_window() finds it, has_keyboard(window) says
    whether it has the keyboard). Then a copy of program in a folder of its own,
    with its own settings, runs beside it (window_of(pid) finds its settings
    window) until it is stopped. What happened, for the log."""
    requests = site_requests(work)
    # Built with the sanitizers, a start that ends before its event loop runs
    # leaves proxies of Qt's Wayland plugin behind, which tests/lsan.supp names
    # by that library: the slow unwinder traces them there through
    # libwayland-client, which the fast one cannot get past.
    asan = [environment.get("ASAN_OPTIONS", ""), "fast_unwind_on_malloc=0"]
    environment = dict(environment, ASAN_OPTIONS=":".join(filter(None, asan)))
    started = time.monotonic()
    second = subprocess.run([program], cwd=work, env=environment, capture_output=True, timeout=STEP)
    took = time.monotonic() - started
    if second.returncode != 0:
        raise Failure("the second start ended with code %d: %r" % (second.returncode, second.stdout + second.stderr))
    window = wait_for(settings_window, STEP, "settings window brought forward by the second start")
    wait_for(lambda: has_keyboard(window), STEP, "settings window taking the keyboard after the second start")
    time.sleep(QUIET)
    if site_requests(work) != requests or os.path.exists(ini):
        raise Failure("the second start asked the site (%d requests, %d before) or wrote %s"
                      % (site_requests(work), requests, ini))

    other = os.path.join(work, "portable")
    os.mkdir(other)
    shutil.copy2(program, other)
    with open(os.path.join(other, "Tovinex.ini"), "wb") as settings:
        settings.write(b"[Tovinex]\r\nInterval=7\r\n")
    copy = subprocess.Popen([os.path.join(other, os.path.basename(program))], cwd=other, env=environment,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: window_of(copy.pid), STEP, "settings window of the copy in another folder")
        if copy.poll() is not None:
            raise Failure("the copy in another folder ended with code %d" % copy.returncode)
    finally:
        copy.kill()
        copy.wait()
    return "second start: ended after %.2f s; the copy in another folder showed its own window" % took


def expect_saved_and_ended(process, ini):
    """After "Выход" and Yes: the program ends well, its settings saved byte for byte."""
    try:
        code = process.wait(STEP)
    except subprocess.TimeoutExpired:
        raise Failure("the program still runs after \"Выход\" and Yes")
    if code != 0:
        raise Failure("the program ended with code %d after \"Выход\" and Yes" % code)
    with open(ini, "rb") as file:
        saved = file.read()
    if saved != SAVED_SETTINGS:
        raise Failure("settings file %r, not %r" % (saved, SAVED_SETTINGS))


class Artifacts:
    def __init__(self, folder):
        self.folder = folder
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def screen(self, name, window=None, margin=0):
        area = None
        if window:
            area = (max(0, window.x - margin), max(0, window.y - margin), window.width + 2 * margin,
                    window.height + 2 * margin)
        desktop.screenshot(self.path(name), area)

    def icon(self, name, icon):
        desktop.screenshot(self.path(name), (icon.x, icon.y, icon.width, icon.height), zoom=8)


class QtBalloons:
    """Qt's own balloon: a tooltip window of the program beside the icon."""

    def __init__(self, pid):
        self.pid = pid

    def shown(self):
        up = [w for w in desktop.windows_of(self.pid) if "_NET_WM_WINDOW_TYPE_TOOLTIP" in desktop.window_type(w.id)]
        return up[0] if up else None

    def click(self, balloon):
        # In the text, well away from the close button at the top right.
        desktop.click(balloon.x + balloon.width // 4, balloon.y + balloon.height // 2)

    def check_clicked_text(self, expected_text):
        return ""  # Qt draws it where only the screenshots show it


class DunstBalloons:
    """Balloons as notifications of the dunst the test started."""

    def __init__(self, pid):
        self.pid = pid

    def shown(self):
        ours = [w for w in desktop.windows_of(self.pid) if "_NET_WM_WINDOW_TYPE_TOOLTIP" in desktop.window_type(w.id)]
        if ours:
            raise Failure("the program drew a balloon of its own, %r, with a notification server on the bus" % ours[0])
        up = [w for w in desktop.search("--class", "Dunst") if w.exists and w.viewable]
        return up[0] if up else None

    def click(self, balloon):
        desktop.click(*balloon.centre())

    def check_clicked_text(self, expected_text):
        """The last notification dunst closed: its title, and its text as dunst's
        markup shows it, nicknames in angle brackets and all."""
        history = json.loads(desktop.run("dunstctl", "history").stdout)["data"][0]
        if not history:
            raise Failure("dunst has no closed notification")
        latest = max(history, key=lambda n: n["timestamp"]["data"])
        summary, message = latest["summary"]["data"], latest["message"]["data"]
        try:
            shown = "".join(xml.etree.ElementTree.fromstring("<markup>%s</markup>" % message).itertext())
        except xml.etree.ElementTree.ParseError as error:
            raise Failure("dunst got a text its mark-up reader cannot read (%s): %r" % (error, message))
        if summary != BALLOON_TITLE or shown != BALLOON_TITLE + "\n" + expected_text:
            raise Failure("dunst showed %r / %r, not %r / %r" % (summary, shown, BALLOON_TITLE, expected_text))
        return "; dunst showed the quote with its <nick>s"


def ask_bus(method, name):
    return desktop.run("dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                       "/org/freedesktop/DBus", "org.freedesktop.DBus." + method, "string:" + name).stdout


def start_dunst(processes, work):
    config = os.path.join(work, "dunstrc")
    with open(config, "w") as file:
        file.write(DUNSTRC)
    with open(os.path.join(work, "dunst.log"), "wb") as output:
        dunst = processes.start(["dunst", "-config", config], stdout=output, stderr=subprocess.STDOUT)

    def owner_pid():
        # Asked of the bus, not of the name: a call to the name would start
        # the system's dunst by bus activation.
        if b"true" not in ask_bus("NameHasOwner", "org.freedesktop.Notifications"):
            return None
        return int(ask_bus("GetConnectionUnixProcessID", "org.freedesktop.Notifications").split()[-1])

    if wait_for(owner_pid, STEP, "notification server on the session bus") != dunst.pid:
        raise Failure("another notification server holds the session bus's name")


def tray_host(window_id):
    """The trayer window the window is embedded in, or None."""
    root = desktop.root_window()
    ancestor = desktop.parent_of(window_id)
    while ancestor and ancestor != root:
        if '"trayer"' in desktop.wm_class(ancestor):
            return ancestor
        ancestor = desktop.parent_of(ancestor)
    return None


class Run:
    def __init__(self, options, processes, work, artifacts):
        self.options = options
        self.processes = processes
        self.work = work
        self.artifacts = artifacts
        self.faces = faces.FaceBook(options.faces)
        self.program = os.path.join(work, "Tovinex")
        self.ini = os.path.join(work, "Tovinex.ini")
        self.site = None
        self.process = None
        self.balloons = None
        self.quote = None
        self.icon = None  # the icon's window, and the tray's it is embedded in
        self.tray = None
        self.window = None  # the settings window
        self.holder = None  # what holds the test's text on the clipboard
        self.running_menu = None  # the menu's pixels while checks run

    # The program's windows, looked at from outside.

    def embedded_icon(self):
        for window in desktop.windows_of(self.process.pid):
            host = tray_host(window.id)
            if host:
                return window, host
        return None

    def tray_without_icon(self):
        tray = desktop.subtree_text(self.tray)
        return "Window id" in tray and '"Tovinex"' not in tray

    def main_window(self):
        found = [w for w in desktop.windows_of(self.process.pid)
                 if not w.override_redirect and desktop.window_name(w.id) == "Tovinex"]
        return found[0] if found else None

    def menu(self):
        found = [w for w in desktop.windows_of(self.process.pid)
                 if w.override_redirect and w.id != self.icon.id
                 and "_NET_WM_WINDOW_TYPE_TOOLTIP" not in desktop.window_type(w.id)]
        return found[0] if found else None

    def windows_named(self, name):
        return [w for w in desktop.windows_of(self.process.pid) if desktop.window_name(w.id) == name]

    def confirmation(self):
        found = self.windows_named("Confirm")
        return found[0] if found else None

    def face(self):
        return self.faces.face(*desktop.capture(self.icon))

    def expect_face(self, expected, after):
        try:
            wait_for(lambda: self.face() == expected, STEP, "%s face %s" % (expected, after))
        except Failure:
            self.artifacts.icon("face-not-%s.png" % expected, self.icon)
            misfits, covered = self.faces.misfits(*desktop.capture(self.icon))
            raise Failure("the icon shows no %s face %s; misfits per face %s, covered pixels %d"
                          % (expected, after, misfits, covered))

    def expect_clipboard(self, expected, after):
        try:
            wait_for(lambda: desktop.clipboard() == expected, STEP, "copied quote " + after)
        except Failure:
            raise Failure("clipboard %s: %r, not %r" % (after, desktop.clipboard(), expected))

    def expect_alive(self, after):
        time.sleep(QUIET)
        if self.process.poll() is not None:
            raise Failure("the program ended %s, with code %s" % (after, self.process.returncode))

    # Acting as the user.

    def open_menu(self):
        x, y = self.icon.centre()
        desktop.click(x, y, 3)
        menu = wait_for(self.menu, STEP, "tray menu on a right click on the icon")
        desktop.move_pointer(*REST)
        return menu

    def click_button(self, centre):
        """Clicks a button of the settings window where its design puts it, as
        the window stands now; the client sits at the bottom of the window,
        under the menu bar."""
        self.window = wait_for(self.main_window, STEP, "settings window")
        scale = self.window.width / CLIENT_SIZE[0]
        desktop.click(round(self.window.x + centre[0] * scale),
                      round(self.window.y + self.window.height - (CLIENT_SIZE[1] - centre[1]) * scale))
        desktop.move_pointer(*REST)

    def hidden(self, gone, what):
        """Waits until a window of the program has gone, and then out Qt's
        deactivation of the program, before the next right click."""
        wait_for(gone, STEP, what)
        time.sleep(DEACTIVATION)

    def expect_centred(self, after, framed=True):
        """The settings window's frame in the middle of the desktop's area for
        windows, once it has settled there; where it was first seen, if not
        there at once, goes to the log. framed=False: shown for the first time,
        before the window manager has ever told the program its frame, so only
        the window itself is centred."""
        seen = []

        def centred():
            window = self.main_window()
            if not window:
                return None
            left, right, top, bottom = desktop.frame_extents(window.id) if framed else (0, 0, 0, 0)
            x, y, width, height = desktop.work_area()
            offset = (window.x - left + (left + window.width + right) / 2 - (x + width / 2),
                      window.y - top + (top + window.height + bottom) / 2 - (y + height / 2))
            seen.append((window, offset))
            return window if max(map(abs, offset)) <= 1 else None

        try:
            window = wait_for(centred, STEP, "settings window centred " + after)
        except Failure:
            if not seen:
                raise
            raise Failure("the settings window %r is off the centre by %s %s" % (*seen[-1], after))
        if len(seen) > 1:
            log("the settings window was first seen at %r, off the centre by %s, %s" % (*seen[0], after))
        return window

    def choose(self, *keys):
        """Opens the tray menu and picks an item with the keyboard."""
        self.open_menu()
        desktop.key(*keys, "Return")
        wait_for(lambda: not self.menu(), STEP, "menu closing after its command")

    def ask_exit(self):
        self.choose("Up")  # the last item, "Выход"
        box = wait_for(self.confirmation, STEP, "exit confirmation")
        if desktop.active_window() != box.id:
            desktop.activate(box.id)
        wait_for(lambda: desktop.active_window() == box.id, STEP, "exit confirmation taking the keyboard")
        return box

    # The run.

    @staticmethod
    def environment():
        environment = dict(os.environ)
        environment.pop("QT_QPA_PLATFORM", None)
        return environment

    def start(self):
        shutil.copy2(self.options.program, self.program)
        desktop.move_pointer(*REST)
        with open(os.path.join(self.work, PROGRAM_LOG), "wb") as output:
            self.process = self.processes.start([self.program], cwd=self.work, env=self.environment(),
                                                stdout=output, stderr=subprocess.STDOUT)

    def go(self, balloons, quote):
        self.balloons = balloons
        self.quote = quote
        for step in (self.icon_docks, self.balloon_click_copies, self.failed_check_frowns,
                     self.right_click_copies_nothing, self.menu_command_copies, self.pause_and_resume,
                     self.second_start_shows_settings, self.double_click_shows_settings, self.about_on_top_while_the_program_is_active,
                     self.tray_works_behind_the_question, self.exit_refused, self.exit_saves):
            log("ok: " + step())

    def icon_docks(self):
        self.icon, self.tray = wait_for(self.embedded_icon, STEP * 2, "tray icon embedded in trayer")
        return "the tray icon %r is embedded in trayer" % self.icon

    def balloon_click_copies(self):
        balloon = wait_for(self.balloons.shown, STEP, "first balloon")
        desktop.move_pointer(*REST)
        time.sleep(0.3)  # the balloon's first paint, for the screenshot
        self.artifacts.screen("balloon.png")
        self.artifacts.screen("balloon-close.png", balloon, margin=30)
        self.expect_face("laughing", "with the new quote's balloon up")
        self.artifacts.icon("face-laughing.png", self.icon)
        self.window = self.expect_centred("at the start", framed=False)
        self.artifacts.screen("settings.png", self.window, margin=24)

        self.balloons.click(balloon)
        desktop.move_pointer(*REST)
        self.expect_clipboard(quote_oracle.clipboard_text(self.quote), "after a click on the balloon")
        wait_for(lambda: not self.balloons.shown(), STEP, "balloon closing on the click")
        shown = self.balloons.check_clicked_text(quote_oracle.balloon_text(self.quote))
        self.expect_face("smiling", "after the balloon's copy")
        self.artifacts.icon("face-smiling.png", self.icon)
        return "the first balloon %r came up, the face laughing%s; a click on it copied the quote and the face " \
               "smiles" % (balloon, shown)

    def failed_check_frowns(self):
        self.site.terminate()
        self.site.wait()
        self.click_button(MANUAL_BUTTON_CENTRE)
        wait_for(self.balloons.shown, STEP, "failure balloon after \"Вручную\" with the site gone")
        self.expect_face("frowning", "after the failed check")
        self.artifacts.icon("face-frowning.png", self.icon)
        self.artifacts.screen("failure-balloon.png")
        return "\"Вручную\" with the site gone raised a balloon and the face frowns"

    def right_click_copies_nothing(self):
        self.holder = desktop.own_clipboard(HELD_TEXT, self.processes.start)
        menu = self.open_menu()
        self.running_menu = desktop.capture_steady(menu)
        self.artifacts.screen("menu.png")
        self.artifacts.screen("menu-close.png", menu, margin=10)
        desktop.key("Escape")
        wait_for(lambda: not self.menu(), STEP, "menu closing on Escape")
        # The open menu covers part of the icon; the face is read without it.
        if desktop.clipboard() != HELD_TEXT or self.face() != "frowning":
            raise Failure("a right click on the icon with a balloon up copied: clipboard %r, face %s"
                          % (desktop.clipboard(), self.face()))
        return "a right click on the icon with a balloon up opened the menu and copied nothing"

    def menu_command_copies(self):
        self.choose("Down", "Down", "Down")  # "Скопировать последнюю цитату"
        self.expect_clipboard(quote_oracle.clipboard_text(self.quote), "after the menu's copy command")
        self.expect_face("smiling", "after the menu's copy command")
        self.holder.wait(STEP)  # it lost the clipboard to the program
        return "the menu's copy command copied the quote and the face smiles"

    def pause_and_resume(self):
        # The caption is told by its pixels: pausing changes the first item's,
        # and only that; resuming brings back the very menu of before.
        self.choose("Down")  # "Отключить"
        self.expect_face("frowning", "after pausing")
        menu = self.open_menu()
        paused_menu = desktop.capture_steady(menu)
        self.artifacts.screen("menu-paused.png", menu, margin=10)
        self.expect_only_first_item_changed(self.running_menu, paused_menu)
        desktop.key("Down", "Return")  # "Включить"
        self.expect_face("smiling", "after resuming")
        resumed_menu = desktop.capture_steady(self.open_menu())
        desktop.key("Escape")
        wait_for(lambda: not self.menu(), STEP, "menu closing on Escape")
        if resumed_menu != self.running_menu:
            raise Failure("the menu after resuming differs from the menu before pausing")
        return "pausing frowns and changes the first item's caption; resuming smiles and changes it back"

    def second_start_shows_settings(self):
        self.click_button(OK_BUTTON_CENTRE)
        self.hidden(lambda: not self.main_window(), "settings window hiding on OK")
        log("  " + second_start(self.program, self.environment(), self.work, self.ini, self.main_window))
        self.expect_centred("brought forward by a second start")
        return "a second start brought the settings window forward and ended without a window, a check or a " \
               "write; a copy in another folder ran beside"

    @staticmethod
    def drawn_pixels(window):
        """How many of the window's pixels differ from its background, the
        colour most of them have."""
        _, _, pixels = desktop.capture_steady(window)
        colours = collections.Counter(pixels[i:i + 3] for i in range(0, len(pixels), 3))
        return sum(colours.values()) - colours.most_common(1)[0][1]

    def double_click_shows_settings(self):
        drawn = self.drawn_pixels(self.main_window())
        self.click_button(OK_BUTTON_CENTRE)
        self.hidden(lambda: not self.main_window(), "settings window hiding on OK")
        desktop.click(*self.icon.centre())
        desktop.move_pointer(*REST)
        time.sleep(QUIET)
        if self.main_window() or self.menu():
            raise Failure("a single left click on the icon showed the settings window or the menu")
        desktop.click(*self.icon.centre(), times=2)
        desktop.move_pointer(*REST)
        wait_for(self.main_window, STEP, "settings window on a double click on the icon")
        window = self.expect_centred("after a double click on the icon")
        if self.menu():
            raise Failure("a double click on the icon opened the menu")
        # The window made afresh after its hiding is drawn as it was: the
        # focus and the caret may have moved, nothing more.
        drawn_again = self.drawn_pixels(window)
        self.artifacts.screen("settings-again.png", window, margin=24)
        if abs(drawn_again - drawn) > drawn * 0.05:
            raise Failure("the settings window shown again has %d drawn pixels, %d before its hiding" %
                          (drawn_again, drawn))
        return "OK hides the settings window; a left click on the icon does nothing, a double click shows it " \
               "centred and drawn as before"

    def about_on_top_while_the_program_is_active(self):
        window = self.main_window()
        desktop.press(window.id, "alt")
        desktop.key("Right", "Down", "Return")  # "?", "О программе"
        about = wait_for(lambda: self.windows_named("О программе"), STEP, "About window")[0]
        other = self.processes.start(["xmessage", "-geometry", "+%d+%d" % (about.x, about.y), "another program"])
        other_window = wait_for(lambda: desktop.search("--class", "^Xmessage$"), STEP, "another program's window")[0]

        def stacked(*bottom_to_top):
            order = desktop.stacking_order()
            return all(order.index(a) < order.index(b) for a, b in zip(bottom_to_top, bottom_to_top[1:]))

        desktop.activate(other_window.id)
        wait_for(lambda: stacked(window.id, about.id, other_window.id), STEP,
                 "About window under the active other program and over the settings window")
        self.artifacts.screen("about-under-another-program.png")
        desktop.activate(window.id)
        wait_for(lambda: stacked(other_window.id, about.id), STEP, "About window on top again")
        if "_NET_WM_STATE_ABOVE" not in desktop.property_text(about.id, "_NET_WM_STATE"):
            raise Failure("the About window is not kept on top with the program active again")
        other.terminate()
        desktop.press(about.id, "alt+F4")
        wait_for(lambda: not self.windows_named("О программе"), STEP, "About window hiding")
        return "the About window stays on top while the program is active, under another program while that " \
               "one is, and over the settings window all the time"

    def tray_works_behind_the_question(self):
        self.click_button(OK_BUTTON_CENTRE)  # to the tray, for the double click to bring back
        self.hidden(lambda: not self.main_window(), "settings window hiding on OK")
        box = self.ask_exit()
        self.holder = desktop.own_clipboard(HELD_TEXT, self.processes.start)
        self.open_menu()
        self.artifacts.screen("menu-behind-confirmation.png")
        desktop.key("Down", "Down", "Down", "Return")  # "Скопировать последнюю цитату"
        wait_for(lambda: not self.menu(), STEP, "menu closing after its command")
        self.expect_clipboard(quote_oracle.clipboard_text(self.quote), "after the menu's copy behind the question")
        self.holder.wait(STEP)

        self.choose("Up")  # "Выход" again
        wait_for(lambda: desktop.active_window() == box.id, STEP, "the open question coming to the front")
        questions = self.windows_named("Confirm")
        if len(questions) != 1:
            raise Failure("a second \"Выход\" left %d questions up" % len(questions))

        desktop.click(*self.icon.centre(), times=2)
        desktop.move_pointer(*REST)
        wait_for(self.main_window, STEP, "settings window on a double click behind the question")
        self.expect_centred("on a double click behind the question")
        if not self.confirmation():
            raise Failure("the question went away on a double click on the icon")
        order = desktop.stacking_order()
        if order.index(box.id) < order.index(self.main_window().id):
            raise Failure("the settings window came up over the question")
        self.artifacts.screen("settings-behind-confirmation.png")
        desktop.activate(box.id)
        wait_for(lambda: desktop.active_window() == box.id, STEP, "the question taking the keyboard back")
        desktop.key("n")
        self.hidden(lambda: not self.confirmation(), "exit confirmation closing on N")
        return "with the exit question up, the tray menu opens and copies, a second \"Выход\" brings the " \
               "question forward, and a double click shows the settings window"

    def exit_refused(self):
        box = self.ask_exit()
        self.artifacts.screen("confirmation.png", box, margin=30)
        desktop.key("n")
        self.hidden(lambda: not self.confirmation(), "exit confirmation closing on N")
        self.expect_alive("after \"Выход\" and No")
        if not self.embedded_icon() or os.path.exists(self.ini):
            raise Failure("after \"Выход\" and No the icon went or the settings were written")
        return "\"Выход\" and No keep the program running, nothing saved"

    def exit_saves(self):
        self.ask_exit()
        desktop.key("y")
        expect_saved_and_ended(self.process, self.ini)
        wait_for(self.tray_without_icon, STEP, "tray icon leaving the tray")
        return "\"Выход\" and Yes saved the settings beside the program, ended it and took the icon away"

    def expect_only_first_item_changed(self, before, after):
        width, height, old = before
        if after[:2] != (width, height):
            raise Failure("the menu changed size on pausing: %dx%d, then %dx%d" % (width, height, *after[:2]))
        new = after[2]
        rows = [row for row in range(height) if old[row * width * 3:(row + 1) * width * 3]
                != new[row * width * 3:(row + 1) * width * 3]]
        # Four items and a separator: the first item lies in the top quarter.
        if not rows or rows[-1] >= height // 4:
            raise Failure("pausing changed menu rows %s of %d, not only the first item's" % (rows, height))


def report_failure(failure, screenshot, work):
    """What a failed run leaves to look at: the screen (screenshot() takes
    it), the reason and the logs in the work folder: the program's own
    output, if it ran, and those of the helpers the run started."""
    if not isinstance(failure, Failure):
        traceback.print_exc()
    try:
        screenshot()
    except Failure:
        pass
    log("FAILED: %s" % failure)
    report_logs(work)


def run_test(port, prefix, go, screenshot, end=lambda: None):
    """Runs go(processes, work) in its turn at the port (none: it needs no
    port), with a work folder of its own; reports a failure with
    screenshot(); then, whatever happens, end() and the end of what it
    started, and the folder goes. The exit code."""
    # Ended from outside (a desktop script's clean-up, ctest's timeout), the
    # run still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    processes = Processes()
    work = tempfile.mkdtemp(prefix=prefix)
    turn = None
    try:
        turn = take_turn(port) if port else None
        go(processes, work)
        return 0
    except Exception as failure:
        report_failure(failure, screenshot, work)
        return 1
    finally:
        end()
        processes.end_all()
        shutil.rmtree(work, ignore_errors=True)
        if turn:
            turn.close()


def report_logs(work):
    """The end of each log in the work folder."""
    for name in sorted(os.listdir(work)):
        if name.endswith(".log"):
            with open(os.path.join(work, name), errors="replace") as output:
                log("%s:\n%s" % (name, output.read()[-REPORTED_LOG:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--port", required=True, type=int)
    parser.add_argument("--faces", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--notifications", choices=["qt", "dunst"], default="qt")
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("tovinex_e2e: no DISPLAY; run it through scripts/with-desktop.sh")

    artifacts = Artifacts(options.artifacts)

    def go(processes, work):
        run = Run(options, processes, work, artifacts)
        if options.notifications == "dunst":
            start_dunst(processes, work)
        run.site = start_site(processes, options.site, options.port, work)
        quote = served_quote(options.port)
        run.start()
        balloons = DunstBalloons if options.notifications == "dunst" else QtBalloons
        run.go(balloons(run.process.pid), quote)
        log("passed; screenshots in %s" % artifacts.folder)

    return run_test(options.port, "tovinex-e2e-", go, lambda: artifacts.screen("failure.png"))

if __name__ == "__main__":
    sys.exit(main())
