#!/usr/bin/env python3
"""The tray on a virtual desktop, checked from outside.

Starts Xvfb, openbox, trayer and a session bus of its own (with nothing on it
to start on demand), runs tray_desktop_probe and drives it with xdotool like a
user: the icon docks, Qt's balloon is clicked, the icon is pressed while a
balloon is up, the window is minimised to the tray and brought back, the menu
copies, the icon docks again after trayer restarts. Then the same balloon
through dunst. Screenshots and the probe's log go to the artifacts folder.

    desktop_check.py PROBE ARTIFACTS
"""
import os
import queue
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "desktop"))

from desktop import Failure, Window, click, clipboard, key, move_pointer, run, screenshot, wait_for, window_ids

PROBE, ARTIFACTS = sys.argv[1], sys.argv[2]
STEP_TIMEOUT = 15
QUIET = 1.0  # how long nothing more may happen after an action


class Desktop:
    def __init__(self):
        self.processes = []
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                    "-noreset"],  # a client that connects while the server resets is dropped
                   pass_fds=[write])
        os.close(write)
        with os.fdopen(read) as displayfd:
            display = ":" + displayfd.readline().strip()
        bus = self.start(["dbus-daemon", "--config-file=" + os.path.join(HERE, "session-bus.conf"), "--nofork",
                          "--print-address=1"], stdout=subprocess.PIPE, text=True)
        # The tools the checks run reach this desktop through the environment.
        os.environ.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=bus.stdout.readline().strip())
        self.env = dict(os.environ)
        for name in ["QT_QPA_PLATFORM", "SESSION_MANAGER", "XDG_CURRENT_DESKTOP"]:
            self.env.pop(name, None)
        self.start(["openbox"], env=self.env)
        self.wait_for_window_manager()
        self.trayer = self.start_trayer()

    def wait_for_window_manager(self):
        wait_for(lambda: b"window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout, STEP_TIMEOUT,
                 "openbox coming up")

    def start(self, command, **options):
        process = subprocess.Popen(command, stderr=subprocess.DEVNULL, **options)
        self.processes.append(process)
        return process

    def start_trayer(self):
        return self.start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                           "--SetDockType", "true", "--transparent", "false", "--tint", "0x505050"], env=self.env)

    def restart_trayer(self):
        self.trayer.terminate()
        self.trayer.wait()
        self.trayer = self.start_trayer()

    def screenshot(self, name, area=None, zoom=None):
        screenshot(os.path.join(ARTIFACTS, name), area, zoom)

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
        for process in self.processes:
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()


class Probe:
    def __init__(self, desktop, log):
        self.log = open(os.path.join(ARTIFACTS, log), "w")
        self.process = subprocess.Popen([PROBE], env=desktop.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.log, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stdout:
            self.lines.put(line.split())

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def expect(self, kind, condition=lambda values: True):
        """The values of the next report of this kind that meets the condition."""
        deadline = time.monotonic() + STEP_TIMEOUT
        passed = []
        while time.monotonic() < deadline:
            try:
                report = self.lines.get(timeout=max(deadline - time.monotonic(), 0.01))
            except queue.Empty:
                break
            passed.append(" ".join(report))
            if report[0] == kind and condition(report[1:]):
                return [int(v) if v.isdigit() else v for v in report[1:]]
        raise Failure("no %s report; reported %s" % (kind, passed))

    def docked_icon(self, condition=lambda values: True):
        """Where the icon ends up: the tray places it after it docks."""
        icon = self.expect("ICON", lambda values: int(values[2]) > 0 and condition(values))
        while True:
            try:
                report = self.lines.get(timeout=QUIET)
            except queue.Empty:
                return icon
            if report[0] == "ICON":
                icon = [int(v) for v in report[1:]]

    def reports(self):
        """The kinds of what it reports until it has been quiet for a moment."""
        kinds = []
        while True:
            try:
                kinds.append(self.lines.get(timeout=QUIET)[0])
            except queue.Empty:
                return kinds

    def form_reaches(self, state):
        """Whether the main window reaches the state; the window manager takes its time."""
        deadline = time.monotonic() + STEP_TIMEOUT
        while time.monotonic() < deadline:
            self.send("form")
            if " ".join(self.expect("FORM")).startswith(state):
                return True
            time.sleep(0.1)
        return False

    def close(self):
        if self.process.poll() is None:
            self.send("quit")
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.log.close()


def centre(rect):
    x, y, w, h = rect[:4]
    return x + w // 2, y + h // 2


def check(condition, what):
    if not condition:
        raise Failure(what)
    print("ok:", what, flush=True)


def qt_balloon_phase(desktop):
    probe = Probe(desktop, "probe-qt-balloon.log")
    try:
        icon = probe.docked_icon()
        check(True, "the icon docks in trayer at %s" % icon[:4])
        ix, iy = centre(icon)
        desktop.screenshot("tray-icon-x8.png", area=(max(ix - 16, 0), max(iy - 16, 0), 32, 32), zoom=8)

        probe.send("balloon 50 <nick> Привет, мир!\\rЁлка — ёж")
        bx, by, bw, bh = probe.expect("BALLOON")
        time.sleep(0.3)
        desktop.screenshot("qt-balloon.png")
        click(bx + bw // 3, by + bh - 12)
        probe.expect("CLICK")
        check("TIMEOUT" not in probe.reports(), "a click on the balloon is a click, not a time-out")
        copied = clipboard()
        check(copied == "<nick> Привет, мир!\r\nЁлка — ёж", "the clipboard holds the quote with CR LF: %r" % copied)

        probe.send("balloon 50 second quote")
        probe.expect("BALLOON")
        click(ix, iy, button=3)
        probe.expect("MENU")
        time.sleep(0.3)
        desktop.screenshot("menu.png")
        reports = probe.reports()
        check("CLICK" not in reports, "a right press on the icon while the balloon is up is no balloon click")
        check("TIMEOUT" in reports, "it takes the balloon away, which ends as closed")
        check(clipboard() == copied, "and nothing is copied")
        key("Escape")

        probe.send("balloon 50 third quote")
        probe.expect("BALLOON")
        click(ix, iy)
        reports = probe.reports()
        check("CLICK" not in reports and "DEFAULT" not in reports, "a left click on the icon does nothing")

        for round in ["", " again after trayer restarts"]:
            if round:
                desktop.restart_trayer()
                icon = probe.docked_icon(lambda values, window=icon[4]: int(values[4]) != window)
                ix, iy = centre(icon)
                time.sleep(0.5)
                desktop.screenshot("redocked.png")
                check(True, "the icon docks again after trayer restarts, at %s" % icon[:4])
            window = run("xdotool", "search", "--sync", "--onlyvisible", "--name", "^Tovinex$").stdout.split()[0]
            run("xdotool", "windowminimize", window)
            check(probe.form_reaches("hidden"), "the minimised window goes to the tray" + round)
            click(ix, iy, times=2)
            probe.expect("DEFAULT")
            check(probe.form_reaches("visible"), "a double-click on the icon chooses Настройки" + round)
        desktop.screenshot("settings.png")

        move_pointer(10, 700)
        probe.send("balloon 2 short-lived")
        probe.expect("BALLOON")
        probe.expect("TIMEOUT")
        check("CLICK" not in probe.reports(), "a balloon left alone times out")

        click(ix, iy, button=3)
        probe.expect("MENU")
        time.sleep(0.3)
        key("Down", "Down", "Down", "Return")
        time.sleep(0.5)
        check(clipboard() == "short-lived", "the menu's copy command copies the last quote")
    except Failure:
        desktop.screenshot("failure-qt-balloon.png")
        raise
    finally:
        probe.close()


def wait_for_notification_server():
    wait_for(lambda: b"true" in run("dbus-send", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.freedesktop.Notifications").stdout, STEP_TIMEOUT, "dunst coming up")


def dbus_balloon_phase(desktop):
    desktop.start(["dunst", "-config", os.path.join(HERE, "dunstrc")], env=desktop.env)
    wait_for_notification_server()
    probe = Probe(desktop, "probe-dunst.log")
    try:
        ix, iy = centre(probe.docked_icon())
        probe.send("balloon 50 <nick> первая & <b>last</b>\\rline two")
        window = int(run("xdotool", "search", "--sync", "--onlyvisible", "--class", "Dunst").stdout.split()[0])
        time.sleep(0.5)
        desktop.screenshot("dunst-balloon.png")
        probe.send("balloon 50 <nick> вторая")
        time.sleep(0.5)
        desktop.screenshot("dunst-balloon-replaced.png")
        check(len(window_ids("--class", "Dunst")) == 1, "a second notification replaces the first")

        click(ix, iy, button=3)
        probe.expect("MENU")
        check("CLICK" not in probe.reports(), "a right press on the icon is no notification click")
        key("Escape")

        click(*Window(window).centre())
        probe.expect("CLICK")
        check(clipboard() == "<nick> вторая", "a click on dunst's notification copies the quote")
    except Failure:
        desktop.screenshot("failure-dunst.png")
        raise
    finally:
        probe.close()


def main():
    for tool in ["Xvfb", "openbox", "trayer", "xdotool", "xclip", "import", "dbus-daemon", "dbus-send", "dunst"]:
        if not shutil.which(tool):
            print("missing", tool, "- run scripts/setup.sh")
            return 1
    shutil.rmtree(ARTIFACTS, ignore_errors=True)
    os.makedirs(ARTIFACTS)
    for phase in [qt_balloon_phase, dbus_balloon_phase]:
        desktop = Desktop()
        try:
            phase(desktop)
        except Failure as failure:
            print("FAILED in %s: %s" % (phase.__name__, failure))
            return 1
        finally:
            desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
