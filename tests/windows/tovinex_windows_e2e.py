#!/usr/bin/env python3
"""The Windows build of Tovinex under Wine on the current X display, driven
like a user and checked from outside, in a Wine prefix of the test's own.

    tovinex_windows_e2e.py program --portable DIR --side EXE --site S --port N --artifacts DIR
    tovinex_windows_e2e.py packages --zip Z --installer I --license L --qt-source-archive A --artifacts DIR

program: the portable folder's Tovinex.exe, copied into a folder with a
space and Cyrillic letters, against the sample site S on 127.0.0.1:N, the
port it was built for: the icon docks, the first balloon shows, a balloon
click (sent as the shell's tray message, since Wine's balloons send none)
and the menu's copy leave the quote as Windows and X11 programs read it
(EXE, the test's helper, reads the Windows side), the end of the session is
refused on No and allowed on Yes without saving, and "Выход" with Yes saves
the settings file beside the program.
packages: the zip unpacks to a folder that starts; the installer installs
silently for the user, the installed program starts, the uninstaller
removes it. The unpacked and the installed folder hold the licence L and the
notices as Notepad reads them, the notices naming the source archive A.

Run it on a desktop of its own: scripts/with-desktop.sh python3 tovinex_windows_e2e.py ...
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e"))

import tovinex_e2e  # puts tests/desktop on the path too
import desktop
import notices_check
import quote_oracle
from desktop import Failure, wait_for
from tovinex_e2e import HELD_TEXT, QUIET, REST, STEP, log, tray_host

# Where users keep programs: a space and Cyrillic letters in the path.
FOLDER = "Мои программы"
WINE_START = 120  # seconds a new Wine prefix may take
# Wine's processes without address randomization, which now and then puts the
# loader's heap where Windows' shared data must go (see wine.sh).
UNRANDOMIZED = ["setarch", "-R"]


class Wine:
    """A Wine prefix of the test's own; its server ends with the test."""

    def __init__(self, work, processes):
        self.processes = processes
        self.prefix = os.path.join(work, "wine")
        # Wine's errors and Qt's warnings into the logs, not to a debugger.
        self.environment = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all,err+all",
                                WINEDLLOVERRIDES="mscoree,mshtml=", QT_FORCE_STDERR_LOGGING="1")
        self.environment.pop("QT_QPA_PLATFORM", None)
        self.environment.pop("WINEPATH", None)
        subprocess.run([*UNRANDOMIZED, "wineboot", "--init"], env=self.environment, capture_output=True,
                       timeout=WINE_START, check=True)

    def start(self, command, output, debug=None):
        """debug: Wine's debug channels to add for this process."""
        environment = self.environment
        if debug:
            environment = dict(environment, WINEDEBUG=environment["WINEDEBUG"] + "," + debug)
        return self.processes.start([*UNRANDOMIZED, "wine", *command], env=environment, stdout=output,
                                    stderr=subprocess.STDOUT)

    def run(self, *command, timeout=STEP * 3):
        return subprocess.run([*UNRANDOMIZED, "wine", *command], env=self.environment, capture_output=True,
                              timeout=timeout)

    def user_folder(self, *parts):
        found = glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", *parts))
        return found[0] if found else None

    def end(self):
        subprocess.run(["wineserver", "-k"], env=self.environment, capture_output=True, timeout=STEP)


def explorer_windows():
    """Wine's shell draws the tray icons and the balloons in its explorer.exe."""
    return [w for w in desktop.search("--classname", "explorer.exe") if w.exists and w.viewable]


class Program:
    """One run of a Tovinex.exe under Wine."""

    def __init__(self, wine, exe, work, artifacts, side=None):
        self.wine = wine
        self.side = side  # the test's helper
        self.exe = exe
        self.ini = os.path.splitext(exe)[0] + ".ini"
        self.work = work
        self.artifacts = artifacts
        self.process = None
        self.icon = None

    def start(self):
        desktop.move_pointer(*REST)
        with open(os.path.join(self.work, tovinex_e2e.PROGRAM_LOG), "ab") as output:
            self.process = self.wine.start([self.exe], output)

    def windows(self):
        return [w for w in desktop.search("--classname", "tovinex.exe") if w.exists and w.viewable]

    def named(self, name):
        found = [w for w in self.windows() if desktop.window_name(w.id) == name]
        return found[0] if found else None

    def embedded_icon(self):
        found = [w for w in explorer_windows() if tray_host(w.id)]
        return found[0] if found else None

    def balloon(self):
        # Not the icon's tooltip, a single line.
        found = [w for w in explorer_windows() if w.override_redirect and not tray_host(w.id) and w.height > 40]
        return found[0] if found else None

    def menu(self):
        found = [w for w in self.windows() if w.override_redirect and w.width > 40 and w.height > 40]
        return found[0] if found else None

    def wait_started(self):
        """Until the icon docks, the settings window shows and the first
        check's balloon (a new quote or a failure) is up."""
        self.icon = wait_for(self.embedded_icon, STEP * 2, "tray icon embedded in trayer")
        wait_for(lambda: self.named("Tovinex"), STEP, "settings window")
        return wait_for(self.balloon, STEP, "first balloon")

    def uncovered_icon_point(self):
        """A point of the icon that no balloon takes: Wine's balloon, which a
        synthetic click leaves up, lays its tail over the icon's upper part
        and takes clicks a few pixels beyond its window."""
        x, y = self.icon.centre()
        balloon = self.balloon()
        if balloon and y < balloon.y + balloon.height + 4:
            y = self.icon.y + self.icon.height - 3
            if y < balloon.y + balloon.height + 4:
                raise Failure("the balloon %r covers the whole icon %r" % (balloon, self.icon))
        return x, y

    def open_menu(self):
        """The tray menu on a right click on the icon. Wine's tray now and then
        passes no click on for a while; then the menu is asked for as the
        shell asks for it, with the tray message, sent by the test's helper."""
        for _ in range(2):
            desktop.move_pointer(*REST)
            desktop.click(*self.uncovered_icon_point(), 3)
            try:
                menu = wait_for(self.menu, STEP / 4, "tray menu on a right click on the icon")
                break
            except Failure:
                pass
        else:
            log("Wine's tray passed no right click on; the menu is asked for with the tray message")
            x, y = self.icon.centre()
            if self.wine.run(self.side, "context-menu", str(x), str(y)).returncode != 0:
                raise Failure("the test's helper found no tray icon window of the program")
            menu = wait_for(self.menu, STEP, "tray menu on the tray message asking for it")
        desktop.move_pointer(*REST)
        return menu

    def choose(self, *keys):
        self.open_menu()
        desktop.key(*keys, "Return")
        wait_for(lambda: not self.menu(), STEP, "menu closing after its command")

    def answer_confirmation(self, answer):
        box = wait_for(lambda: self.named("Confirm"), STEP, "exit confirmation")
        desktop.activate(box.id)
        wait_for(lambda: desktop.active_window() == box.id, STEP, "exit confirmation taking the keyboard")
        desktop.key(answer)
        wait_for(lambda: not self.named("Confirm"), STEP, "exit confirmation closing")
        return box

    def exit_saves(self, through_tray=True):
        if through_tray:
            self.choose("Up")  # the last item, "Выход"
        else:
            # The settings window's "Файл" menu, its last item "Выход".
            window = self.named("Tovinex")
            desktop.activate(window.id)
            desktop.click(window.x + 14, window.y + 10)
            wait_for(self.menu, STEP, "the \"Файл\" menu")
            desktop.key("Up", "Return")
        box = wait_for(lambda: self.named("Confirm"), STEP, "exit confirmation")
        self.artifacts.screen("confirmation.png", box, margin=30)
        self.answer_confirmation("y")
        tovinex_e2e.expect_saved_and_ended(self.process, self.ini)
        return "\"Выход\" and Yes saved %s byte for byte and ended the program" % self.ini


class ProgramRun:
    def __init__(self, options, processes, work, artifacts):
        self.options = options
        self.processes = processes
        self.work = work
        self.artifacts = artifacts
        self.wine = Wine(work, processes)
        folder = os.path.join(work, FOLDER, "Tovinex")
        shutil.copytree(options.portable, folder)
        self.program = Program(self.wine, os.path.join(folder, "Tovinex.exe"), work, artifacts, options.side)
        self.quote = None
        self.holder = None

    def windows_clipboard(self):
        done = self.wine.run(self.options.side, "clipboard")
        if done.returncode != 0:
            raise Failure("the test's helper could not read the Windows clipboard (code %d): %s"
                          % (done.returncode, done.stderr.decode(errors="replace").strip()))
        lines = dict(line.split(" ", 1) for line in done.stdout.decode().strip().splitlines())
        return bytes.fromhex(lines["CF_TEXT"]), int(lines["CF_LOCALE"])

    def hold_clipboard(self):
        """Puts the test's text on the X11 clipboard and waits until Wine has
        taken it over to the Windows side: a copy that races that hand-over
        can hang the program under Wine."""
        self.holder = desktop.own_clipboard(HELD_TEXT, self.processes.start)
        wait_for(lambda: self.windows_clipboard()[0] == HELD_TEXT.encode() + b"\0", STEP,
                 "the test's text on the Windows side of the clipboard")

    def expect_copied(self, after):
        text = quote_oracle.clipboard_text(self.quote)
        # Wine's bridge hands CR LF to X11 programs as LF.
        x11_text = text.replace("\r\n", "\n")
        try:
            wait_for(lambda: desktop.clipboard() == x11_text, STEP, "copied quote on the X11 side " + after)
        except Failure:
            raise Failure("X11 clipboard %s: %r, not %r" % (after, desktop.clipboard(), x11_text))
        cf_text, cf_locale = self.windows_clipboard()
        expected = text.encode("cp1251") + b"\0"
        if cf_text != expected or cf_locale != 1049:
            raise Failure("Windows clipboard %s: CF_TEXT %r and CF_LOCALE %d, not %r and 1049"
                          % (after, cf_text, cf_locale, expected))
        self.holder.wait(STEP)  # it lost the clipboard to the program

    def go(self):
        self.program.start()
        for step in (self.icon_docks, self.first_balloon_shows, self.balloon_click_copies, self.menu_command_copies,
                     self.session_end_refused, self.session_end_allowed, self.exit_saves):
            log("ok: " + step())

    def icon_docks(self):
        self.program.icon = wait_for(self.program.embedded_icon, STEP * 2, "tray icon embedded in trayer")
        self.artifacts.icon("icon.png", self.program.icon)
        return "the tray icon %r is embedded in trayer" % self.program.icon

    def first_balloon_shows(self):
        balloon = self.program.wait_started()
        time.sleep(0.5)  # its first paint, for the screenshot
        self.artifacts.screen("balloon.png")
        self.artifacts.screen("balloon-close.png", balloon, margin=30)
        return "the first balloon %r came up" % balloon

    def balloon_click_copies(self):
        self.hold_clipboard()
        done = self.wine.run(self.options.side, "balloon-click")
        if done.returncode != 0:
            raise Failure("the test's helper sent no balloon click (code %d): %s"
                          % (done.returncode, done.stderr.decode(errors="replace").strip()))
        self.expect_copied("after the balloon click")
        return "a balloon click copied the quote: Windows-1251 bytes with CR LF as CF_TEXT, CF_LOCALE 1049, " \
               "Cyrillic Unicode on X11"

    def menu_command_copies(self):
        self.hold_clipboard()
        menu = self.program.open_menu()
        time.sleep(0.3)
        self.artifacts.screen("menu.png")
        self.artifacts.screen("menu-close.png", menu, margin=10)
        desktop.key("Down", "Down", "Down", "Return")  # "Скопировать последнюю цитату"
        wait_for(lambda: not self.program.menu(), STEP, "menu closing after its command")
        self.expect_copied("after the menu's copy command")
        return "the menu's copy command copied the quote alike"

    def end_session(self, answer):
        with open(os.path.join(self.work, "wineboot.log"), "ab") as output:
            # Which windows answered the question, and how, for a failure's report.
            ending = self.wine.start(["wineboot", "--end-session"], output, debug="+timestamp,trace+wineboot")
        try:
            box = self.program.answer_confirmation(answer)
        except Failure as failure:
            code = ending.poll()
            raise Failure("%s; wineboot --end-session %s" % (failure, "still runs" if code is None else
                                                              "ended with code %d" % code))
        try:
            ending.wait(STEP)
        except subprocess.TimeoutExpired:
            raise Failure("wineboot --end-session did not return after %s" % answer)
        return box

    def session_end_refused(self):
        self.end_session("n")
        time.sleep(QUIET)
        if self.program.process.poll() is not None:
            raise Failure("the program ended at the end of the session answered No")
        if os.path.exists(self.program.ini):
            raise Failure("the settings were written at the end of the session")
        return "wineboot --end-session asked the exit confirmation; No kept the program running"

    def session_end_allowed(self):
        self.end_session("y")
        try:
            self.program.process.wait(STEP)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs after the end of the session answered Yes")
        if os.path.exists(self.program.ini):
            raise Failure("the settings were written at the end of the session")
        wait_for(lambda: not self.program.embedded_icon(), STEP, "tray icon leaving the tray")
        return "Yes at the end of the session ended the program without writing the settings; the icon left"

    def exit_saves(self):
        # The session has ended: the next run is in a new one.
        self.wine.end()
        self.program.start()
        self.program.wait_started()
        self.artifacts.screen("settings.png", self.program.named("Tovinex"), margin=24)
        return self.program.exit_saves(through_tray=False)


class PackagesRun:
    def __init__(self, options, processes, work, artifacts):
        self.options = options
        self.work = work
        self.artifacts = artifacts
        self.wine = Wine(work, processes)

    def go(self):
        for step in (self.zip_starts, self.installer_installs, self.uninstaller_removes):
            log("ok: " + step())

    def expect_notices(self, folder, which):
        problems = notices_check.problems(folder, self.options.license, self.options.qt_source_archive)
        if problems:
            raise Failure("%s: %s" % (which, "; ".join(problems)))
        log("ok: %s holds LICENSE.txt and THIRD-PARTY-NOTICES.txt with CR LF, the notices naming its %d programs "
            "and DLLs" % (which, len(notices_check.shipped_binaries(folder))))

    def zip_starts(self):
        target = os.path.join(self.work, FOLDER)
        with zipfile.ZipFile(self.options.zip) as archive:
            tops = {name.split("/")[0] for name in archive.namelist()}
            if tops != {"Tovinex"}:
                raise Failure("the zip holds %s, not one folder Tovinex" % sorted(tops))
            archive.extractall(target)
        self.expect_notices(os.path.join(target, "Tovinex"), "the unzipped folder")
        program = Program(self.wine, os.path.join(target, "Tovinex", "Tovinex.exe"), self.work, self.artifacts)
        program.start()
        program.wait_started()
        self.artifacts.screen("unzipped.png")
        return "the zip unpacked to Tovinex/, which started; " + program.exit_saves(through_tray=False)

    def installed(self, *parts):
        return self.wine.user_folder("AppData", "Local", "Programs", "Tovinex", *parts)

    def shortcut(self):
        return self.wine.user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                                     "Tovinex.lnk")

    def uninstall_entry(self):
        done = self.wine.run("reg", "query", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s")
        return b"Tovinex" in done.stdout

    def installer_installs(self):
        done = self.wine.run(self.options.installer, "/S", timeout=STEP * 6)
        if done.returncode != 0:
            raise Failure("the silent installer ended with code %d" % done.returncode)
        exe = self.installed("Tovinex.exe")
        if not exe or not self.installed("Uninstall.exe") or not self.shortcut() or not self.uninstall_entry():
            raise Failure("after the installer: program %s, uninstaller %s, shortcut %s, uninstall entry %s"
                          % (exe, self.installed("Uninstall.exe"), self.shortcut(), self.uninstall_entry()))
        self.expect_notices(self.installed(), "the installed folder")
        program = Program(self.wine, exe, self.work, self.artifacts)
        program.start()
        program.wait_started()
        self.artifacts.screen("installed.png")
        return "the installer put the program under the user's AppData\\Local\\Programs with a Start menu " \
               "shortcut and an uninstall entry of the user's; the installed program started; " + program.exit_saves(through_tray=False)

    def uninstaller_removes(self):
        # The uninstaller runs on from a copy of itself and returns at once.
        self.wine.run(self.installed("Uninstall.exe"), "/S")
        wait_for(lambda: not self.installed() and not self.shortcut() and not self.uninstall_entry(), STEP * 3,
                 "the uninstaller removing the program, its shortcut and its entry")
        return "the uninstaller removed the program folder, the shortcut and the uninstall entry"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("run", choices=["program", "packages"])
    parser.add_argument("--portable")
    parser.add_argument("--side")
    parser.add_argument("--site")
    parser.add_argument("--port", type=int)
    parser.add_argument("--zip")
    parser.add_argument("--installer")
    parser.add_argument("--license")
    parser.add_argument("--qt-source-archive")
    parser.add_argument("--artifacts", required=True)
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("tovinex_windows_e2e: no DISPLAY; run it through scripts/with-desktop.sh")

    artifacts = tovinex_e2e.Artifacts(options.artifacts)
    processes = tovinex_e2e.Processes()
    work = tempfile.mkdtemp(prefix="tovinex-windows-e2e-")
    run = None
    turn = None
    try:
        if options.run == "program":
            turn = tovinex_e2e.take_turn(options.port)
            site = tovinex_e2e.start_site(processes, options.site, options.port, work)
            quote = tovinex_e2e.served_quote(options.port)
            run = ProgramRun(options, processes, work, artifacts)
            run.site = site
            run.quote = quote
        else:
            run = PackagesRun(options, processes, work, artifacts)
        run.go()
        log("passed; screenshots in %s" % artifacts.folder)
        return 0
    except Exception as failure:
        tovinex_e2e.report_failure(failure, artifacts, work)
        return 1
    finally:
        if run:
            run.wine.end()
        processes.end_all()
        shutil.rmtree(work, ignore_errors=True)
        if turn:
            turn.close()


if __name__ == "__main__":
    sys.exit(main())
