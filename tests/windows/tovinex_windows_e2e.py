#!/usr/bin/env python3
"""The Windows build of Tovinex under Wine on the current X display, driven
like a user and checked from outside, in a Wine prefix of the test's own.

    tovinex_windows_e2e.py program --portable DIR --side EXE --site S --port N --artifacts DIR
    tovinex_windows_e2e.py packages --zip Z --installer I --side EXE --version V --license L
                           --homepage H --source-archive S --qt-source-archive A --port N --artifacts DIR
    tovinex_windows_e2e.py installer --installer I --side EXE --port N --artifacts DIR
    tovinex_windows_e2e.py dpi --portable DIR --port N --artifacts DIR

N is the port the program was built for, on 127.0.0.1: each run takes its
turn there, since every start of the program asks it, and the program's run
serves the sample site there and counts its requests.

program: the portable folder's Tovinex.exe, copied into a folder with a
space and Cyrillic letters, against the sample site S on 127.0.0.1:N, the
port it was built for: the icon docks, the first balloon shows, a balloon
click (sent as the shell's tray message, since Wine's balloons send none)
and the menu's copy, its menu opened from the active settings window, leave
the quote as Windows and X11 programs read it
(EXE, the test's helper, reads the Windows side), the application's title is
the one taskbar entry while the settings window is shown, minimising it there
hides it to the tray, the About window stays over the program's windows but
under another program while that one is active, the end of the session is
refused on No and allowed on Yes without saving, also waiting for the answer
to an exit question already up, "Выход" with Yes saves the settings file
beside the program, and a start from a shortcut set to run minimised leaves
the window and the first check until "Настройки".
packages: the zip unpacks to a folder that starts; the installer installs
silently for the user with its size in its uninstall entry, the installed
program starts, Windows reads the installer's, the uninstaller's and the
program's version resources in Russian (version V), each with its own
description, an upgrade over the install keeps the settings file, the silent uninstaller
removes the program and keeps the settings. The unpacked and the installed
folder hold the licence L and the notices as Notepad reads them, the notices
naming the home H and the source archives S and A.
installer: the installer driven page by page with the keyboard as a user
does (screenshots of each page), the Startup shortcut ticked, the program
started from the last page; a silent reinstall refused while it runs, and
once it is closed keeping the shortcut and the settings; the uninstaller,
telling no space required, asks to close it, keeps the settings while its box
stays unticked, removes the shortcuts and ends with NSIS's text mended; a
second uninstall with the box ticked removes the settings too.

dpi: the portable folder's program at 96, 144 and 192 dots per inch: the
settings window's caption whole under its menu bar, the interval field's
arrows and the room between its digit and its cursor in proportion to the
scale, the exit question's question mark as large in proportion and as sharp
as at 96 (screenshots of each).

Run it on a desktop of its own: scripts/with-desktop.sh python3 tovinex_windows_e2e.py ...
"""

import argparse
import glob
import os
import re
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
# The application's title, on the taskbar and in the task switcher.
TITLE = "Kvotarium копипастер"
ANOTHER_PROGRAM = "another program"
WINE_START = 120  # seconds a new Wine prefix may take
TOOLTIP_DELAY = 2  # seconds a pointer resting on the tray icon may take to bring its tooltip
WINE_FONTS = "/usr/share/wine/fonts"
SETUP = "Установка Tovinex"
REMOVAL = "Удаление Tovinex"
# The pages, by a text of each.
WELCOME = "Вас приветствует мастер установки Tovinex"
LICENCE = "Лицензионное соглашение"
COMPONENTS = "Компоненты устанавливаемой программы"
FOLDER_PAGE = "Выбор папки установки"
FINISH = "Завершение работы мастера установки Tovinex"
REMOVAL_CONFIRM = "Удаление Tovinex из компьютера."
REMOVAL_COMPONENTS = "Компоненты программы"
REMOVAL_DONE = "Завершение работы мастера удаления Tovinex"
REMOVAL_DONE_TEXT = "Нажмите кнопку \"Готово\" для выхода из программы удаления."
SPACE_REQUIRED = "Требуется на диске"
RUNNING_QUESTION = "Tovinex запущен. Закройте его"
# What a screen reader finds in the settings window through UI Automation:
# each control by its type and the name it is read by.
AUTOMATION_CONTROLS = [
    "group Настройки", "text Периодичность проверки (в минутах)", "spinner Периодичность проверки (в минутах)",
    "text Регулярное выражение", "edit Регулярное выражение", "check-box Запускать при старте системы",
    "check-box Случайные цитаты", "button Восстановить умолчания", "button Вручную", "button OK",
    "menu-item Файл", "menu-item ?",
]
# Where Windows keeps the user's choice of light or dark programs.
PERSONALIZE = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
# The state images of an installer's ticked components: ticked, and ticked for good.
TICKED = (2, 5)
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
        done = subprocess.run([*UNRANDOMIZED, "wineboot", "--init"], env=self.environment, capture_output=True,
                              timeout=WINE_START)
        if done.returncode != 0:
            raise Failure("wineboot --init of a new prefix ended %s: %s"
                          % ("by signal %d" % -done.returncode if done.returncode < 0 else
                             "with code %d" % done.returncode,
                             done.stderr.decode(errors="replace")[-tovinex_e2e.REPORTED_LOG:]))
        # Windows-like fonts (Tahoma for "MS Shell Dlg"): Debian's fonts-wine,
        # which this Wine finds only in the prefix's own Fonts folder, and
        # DirectWrite, Qt's font engine, only where the registry names them.
        fonts = os.path.join(self.prefix, "drive_c", "windows", "Fonts")
        for font in glob.glob(os.path.join(WINE_FONTS, "*")):
            shutil.copy(font, fonts)
        registry = os.path.join(self.prefix, "fonts.reg")
        with open(registry, "wb") as out:
            subprocess.run([os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine-fonts-reg.sh"), fonts],
                           stdout=out, check=True)
        self.run("regedit", "/S", registry)

    def start(self, command, output, debug=None):
        """debug: Wine's debug channels to add for this process."""
        environment = self.environment
        if debug:
            environment = dict(environment, WINEDEBUG=environment["WINEDEBUG"] + "," + debug)
        return self.processes.start([*UNRANDOMIZED, "wine", *command], env=environment, stdout=output,
                                    stderr=subprocess.STDOUT)

    def run(self, *command, timeout=STEP * 3):
        """Its output through files: a process that comes first to the
        prefix's desktop starts Wine's explorer.exe, which keeps pipes it
        inherits open as long as it runs."""
        with tempfile.TemporaryFile() as stdout, tempfile.TemporaryFile() as stderr:
            done = subprocess.run([*UNRANDOMIZED, "wine", *command], env=self.environment, stdout=stdout,
                                  stderr=stderr, timeout=timeout)
            stdout.seek(0)
            stderr.seek(0)
            return subprocess.CompletedProcess(done.args, done.returncode, stdout.read(), stderr.read())

    def windows_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def user_folder(self, *parts):
        """A path under the user's profile, its parts matched without regard
        to case, as Windows matches them (Wine names one folder "StartUp")."""
        def either_case(part):
            return "".join("[%s%s]" % (c.lower(), c.upper()) if c.isalpha() else glob.escape(c) for c in part)

        found = glob.glob(os.path.join(glob.escape(self.prefix), "drive_c", "users", "*",
                                       *map(either_case, parts)))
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

    def start_minimized(self):
        """As a shortcut set to run minimised starts it; the helper's process
        lasts as long as the program's."""
        desktop.move_pointer(*REST)
        with open(os.path.join(self.work, tovinex_e2e.PROGRAM_LOG), "ab") as output:
            self.process = self.wine.start([self.side, "start-minimized", "Z:" + self.exe.replace("/", "\\")],
                                           output)

    def windows_side_windows(self):
        """The visible top-level windows as Windows has them, the top of the
        z-order first: (program file, on the taskbar, topmost, active, minimised, title)."""
        done = self.wine.run(self.side, "windows")
        if done.returncode != 0:
            raise Failure("the test's helper listed no windows (code %d): %s"
                          % (done.returncode, done.stderr.decode(errors="replace").strip()))
        rows = [line.split("\t", 5) for line in done.stdout.decode(errors="replace").splitlines()]
        return [(file, taskbar == "taskbar", topmost == "topmost", active == "active", minimized == "minimized", title)
                for file, taskbar, topmost, active, minimized, title in rows]

    def own_windows(self):
        return [row for row in self.windows_side_windows() if row[0].lower() == "tovinex.exe"]

    def taskbar(self):
        """The titles of the program's taskbar buttons, as the shell decides
        them; a minimised one's in brackets."""
        return [("[%s]" if row[4] else "%s") % row[-1] for row in self.own_windows() if row[1]]

    def active(self):
        """The title of the program's window Windows has in the foreground, if any."""
        found = [row[-1] for row in self.own_windows() if row[3]]
        return found[0] if found else None

    def on_taskbar_button(self, action):
        """What the taskbar does to the program's button: minimize, close or activate."""
        if self.wine.run(self.side, "taskbar", "Tovinex.exe", action).returncode != 0:
            raise Failure("the test's helper found no taskbar window of the program to %s" % action)

    def x11_taskbar(self):
        """What a taskbar of X11 lists of the program under Wine."""
        return [desktop.window_name(w.id) for w in self.windows() if desktop.managed(w.id)
                and "_NET_WM_STATE_SKIP_TASKBAR" not in desktop.property_text(w.id, "_NET_WM_STATE")]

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

    def icon_tooltip(self):
        found = [w for w in explorer_windows() if w.override_redirect and not tray_host(w.id) and w.height <= 40]
        return found[0] if found else None

    def wait_started(self):
        """Until the icon docks, the settings window shows and the first
        check's balloon (a new quote or a failure) is up."""
        self.icon = wait_for(self.embedded_icon, STEP * 2, "tray icon embedded in trayer")
        wait_for(lambda: self.named("Tovinex"), STEP, "settings window")
        return wait_for(self.balloon, STEP, "first balloon")

    def face(self):
        """The part of the icon's window that shows its picture, which alone
        takes clicks, Wine having shaped the window to it: x, y, width, height."""
        shape = desktop.shape_extents(self.icon.id)
        if not shape:
            return self.icon.x, self.icon.y, self.icon.width, self.icon.height
        x, y, width, height = shape
        return self.icon.x + x, self.icon.y + y, width, height

    def uncovered_icon_point(self):
        """A point of the face that no balloon takes, as a user aims at what
        shows of the icon: Wine's balloon, which a synthetic click leaves up,
        lays its tail over the icon's upper part and takes clicks a few pixels
        beyond its window."""
        x, top, width, height = self.face()
        bottom = top + height - 1
        balloon = self.balloon()
        if balloon:
            top = max(top, balloon.y + balloon.height + 4)
        if top > bottom:
            raise Failure("the balloon %r covers the whole face %r of the icon %r" % (balloon, self.face(), self.icon))
        return x + width // 2, (top + bottom) // 2

    def open_menu(self):
        """The tray menu on a right click on the icon, made as a user makes
        it: the pointer rests on the icon until its tooltip shows, or for a
        while. Wine's shell makes a tooltip that shows the foreground window,
        which closes a menu already open."""
        desktop.move_pointer(*REST)
        point = self.uncovered_icon_point()
        desktop.move_pointer(*point)
        try:
            wait_for(self.icon_tooltip, TOOLTIP_DELAY, "the icon's tooltip")
        except Failure:
            pass
        desktop.click(*point, 3)
        try:
            menu = wait_for(self.menu, STEP, "tray menu on a right click on the icon")
        except Failure as failure:
            raise Failure("%s at %r: the icon %r with its face at %r, the balloon %r"
                          % (failure, point, self.embedded_icon(), self.face(), self.balloon()))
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
        self.exit_confirmed(through_tray)
        tovinex_e2e.expect_saved_and_ended(self.process, self.ini)
        return "\"Выход\" and Yes saved %s byte for byte and ended the program" % self.ini

    def exit_confirmed(self, through_tray=True):
        """"Выход" answered Yes."""
        self.ask_exit(through_tray)
        self.answer_confirmation("y")

    def ask_exit(self, through_tray=True, shot="confirmation.png"):
        """"Выход": the exit question, once it is up."""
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
        self.artifacts.screen(shot, box, margin=30)
        return box


class Wizard:
    """An installer's or uninstaller's window, titled title, driven with the
    keyboard; its pages are read through the test's helper, which lists the
    texts of its controls."""

    def __init__(self, wine, side, title, artifacts):
        self.wine = wine
        self.side = side
        self.title = title
        self.artifacts = artifacts

    def blocks(self):
        """The texts of each window titled so (the wizard, a question over it)."""
        done = self.wine.run(self.side, "texts", self.title)
        blocks = []
        for line in done.stdout.decode(errors="replace").splitlines():
            if line == "window " + self.title:
                blocks.append([])
            elif blocks:
                blocks[-1].append(line)
        return blocks

    def showing(self, text):
        return any(text in line for block in self.blocks() for line in block)

    def windows(self):
        """Its X11 windows, named exactly as its title: a stray space would not do."""
        found = [w for w in desktop.search("--name", "Tovinex")
                 if w.exists and desktop.window_name(w.id) == self.title]
        return sorted(found, key=lambda w: w.width * w.height, reverse=True)

    def wait_page(self, text):
        wait_for(lambda: self.showing(text), STEP * 2, "%r on a page of %r" % (text, self.title))
        return wait_for(self.windows, STEP, "a window named exactly %r" % self.title)[0]

    def ticks(self):
        """The check boxes of the page's components, True for each ticked."""
        for line in (line for block in self.blocks() for line in block):
            if line.startswith("states "):
                return [int(state) in TICKED for state in line.split()[1:]]
        return None

    def tick_second(self, window):
        """Ticks the second component: the list of components has the
        keyboard, the first one stays ticked. A lost key is pressed again
        once the box shows it was."""
        for attempt in range(2):
            if self.ticks() != [True, False]:
                raise Failure("the components' boxes before ticking the second: %r" % self.ticks())
            self.focus(window)
            desktop.key("Down", "space")
            try:
                return wait_for(lambda: self.ticks() == [True, True], STEP, "the second component ticked")
            except Failure:
                if attempt:
                    raise
                log("Down and space did not tick the second component; pressed once more")

    def focus(self, window):
        desktop.activate(window.id)
        wait_for(lambda: desktop.active_window() == window.id, STEP, "%r taking the keyboard" % self.title)

    def shoot(self, name, window):
        desktop.capture_steady(window)
        self.artifacts.screen(name, window, margin=4)

    def press(self, now, keys, then, window=None):
        """Presses keys on the page that shows now and waits for the page
        that shows then. Wine under load now and then loses a key: when the
        page still shows now after a while, the keys go once more."""
        for attempt in range(2):
            window = window or self.wait_page(now)
            self.focus(window)
            desktop.key(*keys)
            try:
                return wait_for(lambda: self.showing(then), STEP, "%r after %s on the page with %r"
                                % (then, "+".join(keys), now))
            except Failure:
                if attempt or not self.showing(now):
                    raise
                log("%s on the page with %r changed nothing; pressed once more" % ("+".join(keys), now))
                window = None


def portable_program(options, wine, work, artifacts, side=None):
    """The portable folder's program, copied where users keep programs."""
    folder = os.path.join(work, FOLDER, "Tovinex")
    shutil.copytree(options.portable, folder)
    return Program(wine, os.path.join(folder, "Tovinex.exe"), work, artifacts, side)


class ProgramRun:
    def __init__(self, options, processes, work, artifacts):
        self.options = options
        self.processes = processes
        self.work = work
        self.artifacts = artifacts
        self.wine = Wine(work, processes)
        self.program = portable_program(options, self.wine, work, artifacts, options.side)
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
        # Windows 11 in dark mode, where Qt would draw its Fluent style in dark colours.
        self.wine.run("winecfg", "-v", "win11")
        self.wine.run("reg", "add", PERSONALIZE, "/v", "AppsUseLightTheme", "/t", "REG_DWORD", "/d", "0", "/f")
        self.program.start()
        for step in (self.icon_docks, self.first_balloon_shows, self.taskbar_shows_the_title, self.dialog_stays_light,
                     self.automation_reads_the_settings_window,
                     self.balloon_click_copies, self.menu_command_copies, self.minimizing_hides_to_the_tray,
                     self.about_under_another_program, self.taskbar_close_asks, self.session_end_refused,
                     self.session_end_allowed, self.session_end_allowed_by_the_open_question,
                     self.exit_saves, self.minimized_start_waits_for_the_window,
                     self.second_start_shows_the_settings_window):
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

    def taskbar_shows_the_title(self):
        try:
            wait_for(lambda: self.program.taskbar() == [TITLE], STEP, "the application's title alone on the taskbar")
        except Failure:
            raise Failure("the program's taskbar buttons: %r, not [%r]" % (self.program.taskbar(), TITLE))
        if not any(row[-1] == "Tovinex" for row in self.program.own_windows()):
            raise Failure("the settings window is not among the program's windows: %r" % self.program.own_windows())
        if self.program.x11_taskbar() != [TITLE]:
            raise Failure("the program's windows an X11 taskbar lists: %r" % self.program.x11_taskbar())
        return "the taskbar button is %r, the settings window's title bar \"Tovinex\"" % TITLE

    def dialog_stays_light(self):
        window = self.program.named("Tovinex")
        width, height, pixels = desktop.capture_steady(window)
        # The median of the grey levels: the window's face, whatever its controls and text.
        greys = sorted((pixels[i] + pixels[i + 1] + pixels[i + 2]) // 3 for i in range(0, len(pixels), 3))
        face = greys[len(greys) // 2]
        self.artifacts.screen("settings-dark-mode.png", window)
        if face < 200:
            raise Failure("the settings window's face is grey level %d in dark mode, not a dialog's light one" % face)
        return "the settings window keeps its light face (grey level %d) in Windows 11's dark mode" % face

    def automation_reads_the_settings_window(self):
        done = self.wine.run(self.options.side, "automation", "Tovinex")
        if done.returncode != 0:
            raise Failure("UI Automation read no settings window (code %d)" % done.returncode)
        found = set(done.stdout.decode().splitlines())
        missing = [control for control in AUTOMATION_CONTROLS if control not in found]
        if missing:
            raise Failure("UI Automation does not find %r in the settings window, only %r" % (missing, sorted(found)))
        return "UI Automation finds the settings window's %d controls by their types and names" % len(
            AUTOMATION_CONTROLS)

    def minimizing_hides_to_the_tray(self):
        self.program.on_taskbar_button("minimize")
        wait_for(lambda: not self.program.named("Tovinex"), STEP, "settings window hiding on the minimise")
        wait_for(lambda: not self.program.taskbar(), STEP, "taskbar button going with the settings window")
        if not self.program.embedded_icon():
            raise Failure("the icon left the tray when the program was minimised")
        self.program.choose("Down", "Down")  # "Настройки"
        wait_for(lambda: self.program.named("Tovinex"), STEP, "settings window back on \"Настройки\"")
        wait_for(lambda: self.program.taskbar() == [TITLE], STEP, "the taskbar button back with it")
        return "minimised from the taskbar, the program went to the tray with its button; \"Настройки\" " \
               "brought both back"

    def taskbar_close_asks(self):
        self.program.on_taskbar_button("close")
        self.program.answer_confirmation("n")
        time.sleep(QUIET)
        if self.program.process.poll() is not None or not self.program.named("Tovinex"):
            raise Failure("the taskbar button's Close and No ended the program or hid its window")
        return "the taskbar button's Close asked the exit question; No kept the program and its window"

    def stacked(self, *top_to_bottom):
        """Whether those windows are in that order, as Windows stacks them."""
        titles = [row[-1] for row in self.program.windows_side_windows()]
        return all(title in titles for title in top_to_bottom) and \
            [title for title in titles if title in top_to_bottom] == list(top_to_bottom)

    def about_topmost(self):
        return any(row[2] for row in self.program.own_windows() if row[-1] == "О программе")

    def about_under_another_program(self):
        window = self.program.named("Tovinex")
        desktop.press(window.id, "alt")
        desktop.key("Right", "Down", "Return")  # "?", "О программе"
        about = wait_for(lambda: self.program.named("О программе"), STEP, "About window")
        wait_for(self.about_topmost, STEP, "About window on top")
        if self.program.taskbar() != [TITLE]:
            raise Failure("with the About window up the program's taskbar buttons are %r" % self.program.taskbar())
        with open(os.path.join(self.work, "another-program.log"), "ab") as output:
            other = self.wine.start([self.options.side, "window", ANOTHER_PROGRAM], output)
        try:
            wait_for(lambda: self.stacked(ANOTHER_PROGRAM, "О программе", "Tovinex") and not self.about_topmost(),
                     STEP, "About window under the active other program and over the settings window")
        except Failure:
            raise Failure("Windows stacks %r" % self.program.windows_side_windows())
        self.artifacts.screen("about-under-another-program.png")
        # A click on the program's inactive button: the window last active
        # in it takes over.
        self.program.on_taskbar_button("activate")
        wait_for(lambda: self.program.active() == "О программе", STEP, "the About window active from the taskbar")
        wait_for(lambda: self.stacked("О программе", "Tovinex", ANOTHER_PROGRAM) and self.about_topmost(), STEP,
                 "About window on top again with the program active")
        other.terminate()
        other.wait(STEP)
        desktop.press(about.id, "alt+F4")
        wait_for(lambda: not self.program.named("О программе"), STEP, "About window hiding")
        return "the About window, with no taskbar button, stays on top while the program is active, and under " \
               "another program while that one is, above the settings window; the taskbar button activates it again"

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
        """From the settings window, whose deactivation the click on the
        tray may reach the program ahead of."""
        self.hold_clipboard()
        window = self.program.named("Tovinex")
        desktop.activate(window.id)
        wait_for(lambda: self.program.active() == "Tovinex", STEP, "the settings window active")
        menu = self.program.open_menu()
        time.sleep(0.3)
        self.artifacts.screen("menu.png")
        self.artifacts.screen("menu-close.png", menu, margin=10)
        desktop.key("Down", "Down", "Down", "Return")  # "Скопировать последнюю цитату"
        wait_for(lambda: not self.program.menu(), STEP, "menu closing after its command")
        self.expect_copied("after the menu's copy command")
        return "the menu's copy command copied the quote alike"

    def end_session(self, answer, question_up=False):
        """question_up: the exit question is up already, and the end of the
        session must wait for its answer."""
        if question_up:
            window = self.program.named("Tovinex")
            desktop.press(window.id, "alt+F4")
            asked = wait_for(lambda: self.program.named("Confirm"), STEP, "exit confirmation on alt+F4")
        log_path = os.path.join(self.work, "wineboot.log")
        logged = os.path.getsize(log_path) if os.path.exists(log_path) else 0
        with open(log_path, "ab") as output:
            # Which windows answered the question, and how, for a failure's report.
            ending = self.wine.start(["wineboot", "--end-session"], output, debug="+timestamp,trace+wineboot")
        if question_up:
            def asking():
                with open(log_path, "rb") as log_file:
                    log_file.seek(logged)
                    return b"WM_QUERYENDSESSION" in log_file.read()
            wait_for(asking, STEP, "wineboot asking the program's windows")
            time.sleep(QUIET)
            if ending.poll() is not None:
                raise Failure("wineboot --end-session returned (code %d) before the open question was answered"
                              % ending.returncode)
            questions = [w for w in self.program.windows() if desktop.window_name(w.id) == "Confirm"]
            if [w.id for w in questions] != [asked.id]:
                raise Failure("the end of the session left the questions %r up, not the open one" % questions)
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

    def session_end_allowed_by_the_open_question(self):
        """Only Yes: since Qt 6.3 an answered box's window is destroyed at once,
        and wineboot takes a refusal from a window gone by the time it reads
        the answer for consent."""
        # The session has ended: the next run is in a new one.
        self.wine.end()
        self.program.start()
        self.program.wait_started()
        return self.session_end_allowed(question_up=True).replace("Yes", "Yes to the open question", 1)

    def session_end_allowed(self, question_up=False):
        self.end_session("y", question_up)
        try:
            self.program.process.wait(STEP)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs after the end of the session answered Yes")
        with open(self.program.ini, "rb") as file:
            saved = file.read()
        os.remove(self.program.ini)  # for the next end to write afresh
        if saved != tovinex_e2e.SAVED_SETTINGS:
            raise Failure("settings file %r at the end of the session answered Yes, not %r"
                          % (saved, tovinex_e2e.SAVED_SETTINGS))
        wait_for(lambda: not self.program.embedded_icon(), STEP, "tray icon leaving the tray")
        return "Yes at the end of the session ended the program and wrote the settings; the icon left"

    def exit_saves(self):
        # The session has ended: the next run is in a new one.
        self.wine.end()
        self.program.start()
        self.program.wait_started()
        self.artifacts.screen("settings.png", self.program.named("Tovinex"), margin=24)
        return self.program.exit_saves(through_tray=False)

    def minimized_start_waits_for_the_window(self):
        self.wine.end()
        requests = tovinex_e2e.site_requests(self.work)
        self.program.start_minimized()
        self.program.icon = wait_for(self.program.embedded_icon, STEP * 2, "tray icon embedded in trayer")
        # A check would end in a balloon: the program's first one always has
        # a new quote or a failure to tell. The site's own count cannot tell
        # the program's requests from those of another build run by hand.
        time.sleep(QUIET * 3)
        if any(not w.override_redirect for w in self.program.windows()) or self.program.own_windows() or \
                self.program.balloon():
            raise Failure("a minimised start: X11 windows %r, Windows windows %r, balloon %r"
                          % (self.program.windows(), self.program.own_windows(), self.program.balloon()))
        self.program.choose("Down", "Down")  # "Настройки"
        wait_for(lambda: self.program.named("Tovinex"), STEP, "settings window on \"Настройки\"")
        self.program.wait_started()
        wait_for(lambda: tovinex_e2e.site_requests(self.work) > requests, STEP, "the first check's request")
        wait_for(lambda: self.program.taskbar() == [TITLE], STEP, "the taskbar button with the settings window")
        return "started minimised, the program showed only its icon and ran no check; \"Настройки\" showed " \
               "the window, and the first check asked the site"

    def settings_windows(self):
        """Of every copy running."""
        return [w for w in self.program.windows() if desktop.window_name(w.id) == "Tovinex"]

    def second_start_shows_the_settings_window(self):
        """Started again while a minimised start waits in the tray: the
        second start ends at once, and the running copy shows its window as
        on "Настройки", whose first check is the only request. A copy in
        another folder, with settings of its own, runs beside it."""
        self.wine.end()
        with open(self.program.ini, "rb") as file:
            settings = file.read()
        requests = tovinex_e2e.site_requests(self.work)
        self.program.start_minimized()
        self.program.icon = wait_for(self.program.embedded_icon, STEP * 2, "tray icon embedded in trayer")
        started = time.monotonic()
        second = self.wine.run(self.program.exe)
        took = time.monotonic() - started
        if second.returncode != 0:
            raise Failure("the second start ended with code %d" % second.returncode)
        wait_for(lambda: self.program.named("Tovinex"), STEP, "settings window brought by the second start")
        wait_for(lambda: self.program.active() == "Tovinex", STEP, "settings window active after the second start")
        wait_for(lambda: self.program.taskbar() == [TITLE], STEP, "the taskbar button with the settings window")
        wait_for(lambda: tovinex_e2e.site_requests(self.work) > requests, STEP, "the running copy's first check")
        time.sleep(QUIET)
        with open(self.program.ini, "rb") as file:
            written = file.read() != settings
        if tovinex_e2e.site_requests(self.work) != requests + 1 or written:
            raise Failure("after the second start: %d requests, not 1, and the settings %s"
                          % (tovinex_e2e.site_requests(self.work) - requests, "written" if written else "kept"))
        if len(self.settings_windows()) != 1:
            raise Failure("after the second start the settings windows are %r" % self.settings_windows())

        folder = os.path.join(self.work, "другая копия", "Tovinex")
        shutil.copytree(self.options.portable, folder)
        with open(os.path.join(self.work, "another-copy.log"), "ab") as output:
            other = self.wine.start([os.path.join(folder, "Tovinex.exe")], output)
        try:
            wait_for(lambda: len(self.settings_windows()) == 2, STEP * 2,
                     "the settings window of the copy in another folder beside the running one's")
        finally:
            other.kill()
            other.wait(STEP)
        return "a second start ended after %.1f s; the running copy showed its settings window as on " \
               "\"Настройки\", and only its first check asked the site; a copy in another folder ran beside" % took


class Picture:
    """A window's pixels, for finding the letters and arrows drawn in it:
    ink is what is darker than the controls' borders and greys."""

    def __init__(self, captured):
        self.width, self.height, self.pixels = captured

    def ink(self, x, y):
        i = (y * self.width + x) * 3
        return sum(self.pixels[i:i + 3]) < 3 * 100

    def ink_rows(self, left, right, top=0, bottom=None):
        """The runs of rows [first, last] with ink between columns left and right."""
        rows = [y for y in range(top, self.height if bottom is None else bottom)
                if any(self.ink(x, y) for x in range(left, right))]
        runs = []
        for y in rows:
            if runs and y == runs[-1][1] + 1:
                runs[-1][1] = y
            else:
                runs.append([y, y])
        return runs

    def first_glyph(self, top, bottom):
        """The rows [first, last] of the leftmost letter in rows top to bottom."""
        columns = [x for x in range(self.width) if any(self.ink(x, y) for y in range(top, bottom + 1))]
        if not columns:
            raise Failure("no ink in rows %d to %d" % (top, bottom))
        glyph = [columns[0]]
        while glyph[-1] + 1 in columns:
            glyph.append(glyph[-1] + 1)
        rows = [y for y in range(top, bottom + 1) if any(self.ink(x, y) for x in glyph)]
        return rows[0], rows[-1]

    def grey(self, x, y):
        i = (y * self.width + x) * 3
        return sum(self.pixels[i:i + 3]) // 3

    def changed_columns(self, other, top, bottom):
        """The columns where another capture of the same window differs in those rows."""
        return sorted({x for y in range(top, bottom) for x in range(self.width)
                       if self.pixels[(y * self.width + x) * 3:(y * self.width + x + 1) * 3]
                       != other.pixels[(y * other.width + x) * 3:(y * other.width + x + 1) * 3]})

    def bluish(self, left, right, top, bottom):
        """The pixels clearly bluer than grey: Windows' question mark is a blue disc."""
        return [(x, y) for y in range(top, bottom) for x in range(left, right)
                if self.pixels[(y * self.width + x) * 3 + 2] > self.pixels[(y * self.width + x) * 3] + 40]

    def sharpest_steps(self, left, right, top, bottom):
        """The mean of the largest grey steps between neighbours in a row, two
        a row, as many as a shape's edges make: a small image stretched
        spreads each edge over a few pixels and makes them lower."""
        steps = sorted((abs(self.grey(x, y) - self.grey(x + 1, y)) for y in range(top, bottom)
                        for x in range(left, right - 1)), reverse=True)[:2 * (bottom - top)]
        return sum(steps) / len(steps)

    def widest_run(self, left, right, top, bottom):
        """The longest row of ink between those columns and rows."""
        widest = 0
        for y in range(top, bottom):
            run = 0
            for x in range(left, right):
                run = run + 1 if self.ink(x, y) else 0
                widest = max(widest, run)
        return widest


class DpiRun:
    """The settings window at each of the monitor scales Windows users have,
    set as Windows sets them for the user (LogPixels), checked on screen: the
    caption "Настройки" drawn whole under the menu bar, as tall as the
    label's capitals below it, the interval field's arrows as wide in
    proportion to the scale as at 96 dots per inch, and its cursor as far
    from the digit before it; the exit question's icon a question mark as
    large in proportion, its edges as sharp as at 96."""

    DPIS = (96, 144, 192)
    ARROW_AT_96 = 6  # pixels of ink across the up arrow at 96 dots per inch
    CARET_ROOM_AT_96 = 1  # clear columns between the digit and the cursor after it
    ICON_AT_96 = 32  # the question mark's rows, its shadow with it
    SHARPNESS_KEPT = 0.8  # of its edges' steps at 96, which a stretched icon loses about half of

    def __init__(self, options, processes, work, artifacts):
        self.options = options
        self.work = work
        self.artifacts = artifacts
        self.wine = Wine(work, processes)
        self.program = portable_program(options, self.wine, work, artifacts)
        self.icon_sharpness_at_96 = None

    def go(self):
        for dpi in self.DPIS:
            log("ok: " + self.at(dpi))

    def at(self, dpi):
        self.wine.end()
        done = self.wine.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                             "/d", str(dpi), "/f")
        if done.returncode != 0:
            raise Failure("reg add LogPixels %d ended with code %d" % (dpi, done.returncode))
        self.wine.end()
        self.program.start()
        self.program.wait_started()
        window = self.program.named("Tovinex")
        desktop.activate(window.id)
        wait_for(lambda: desktop.active_window() == window.id, STEP, "the settings window taking the keyboard")
        picture = Picture(desktop.capture_steady(window))
        self.artifacts.screen("settings-%d.png" % dpi, window, margin=8)
        scale = dpi / 96
        # The menu's letters, the caption's and the label's, in the left third.
        bands = picture.ink_rows(0, picture.width // 3)
        if len(bands) < 3:
            raise Failure("at %d dpi the settings window's left third has ink in rows %r" % (dpi, bands))
        menu, caption, label = bands[:3]
        caption_letter = picture.first_glyph(*caption)
        label_letter = picture.first_glyph(*label)
        caption_height = caption_letter[1] - caption_letter[0]
        label_height = label_letter[1] - label_letter[0]
        if caption[0] <= menu[1] + 1 or abs(caption_height - label_height) > 1:
            raise Failure("at %d dpi the caption's rows %r against the menu's %r: its first letter %d rows high, "
                          "the label's %d" % (dpi, caption, menu, caption_height + 1, label_height + 1))
        # The up arrow: the widest run of ink in the top half of the field's
        # rows, in the right tenth of the window where the buttons are.
        field_top, field_bottom = label[0] - round(6 * scale), label[1] + round(6 * scale)
        arrow = picture.widest_run(picture.width * 9 // 10, picture.width, field_top, (field_top + field_bottom) // 2)
        expected = self.ARROW_AT_96 * scale
        if abs(arrow - expected) > 1 + scale:
            raise Failure("at %d dpi the up arrow is %d pixels wide, not about %.1f" % (dpi, arrow, expected))
        room = self.caret_room(window, picture, field_top, field_bottom, dpi)
        box = self.program.ask_exit(through_tray=False, shot="confirmation-%d.png" % dpi)
        icon = self.question_icon(Picture(desktop.capture_steady(box)), dpi)
        self.program.answer_confirmation("y")
        tovinex_e2e.expect_saved_and_ended(self.program.process, self.program.ini)
        return "at %d dpi the caption's letters (%d rows) are whole under the menu bar, as tall as the label's, " \
               "the up arrow is %d pixels wide, %d columns are clear between the field's digit and its cursor, " \
               "and the exit question's %s" % (dpi, caption_height + 1, arrow, room, icon)

    def caret_room(self, window, picture, top, bottom, dpi):
        """The clear columns between the field's digit and the cursor after
        it, found as what changes in the field's rows while it blinks."""
        captured = {}

        def blinked():
            captured["other"] = Picture(desktop.capture(window))
            return picture.changed_columns(captured["other"], top, bottom)

        caret = wait_for(blinked, STEP, "the interval field's cursor blinking")
        without = min(picture, captured["other"],
                      key=lambda p: sum(p.ink(x, y) for x in caret for y in range(top, bottom)))
        digit = [x for x in range(caret[0]) if any(without.ink(x, y) for y in range(top, bottom))]
        if not digit:
            raise Failure("at %d dpi no digit left of the cursor in columns %r" % (dpi, caret))
        room = caret[0] - digit[-1] - 1
        expected = self.CARET_ROOM_AT_96 * dpi / 96
        if abs(room - expected) > expected / 2:
            raise Failure("at %d dpi %d columns are clear between the field's digit and its cursor (columns %r), "
                          "not about %.1f" % (dpi, room, caret, expected))
        return room

    def question_icon(self, box, dpi):
        """Windows' question mark at the left of the question's text: a blue
        disc with its shadow, as many rows as the icon's size at the scale,
        and its edges as sharp as at 96 dots per inch."""
        scale = dpi / 96
        disc = box.bluish(0, box.width * 3 // 10, 0, box.height // 2 + round(10 * scale))
        if len(disc) < (self.ICON_AT_96 * scale) ** 2 / 4:
            raise Failure("at %d dpi the exit question shows no question mark: %d bluish pixels" % (dpi, len(disc)))
        left, right = min(x for x, _ in disc), max(x for x, _ in disc) + 1
        rows = {y for _, y in disc}

        def inked(y):
            return any(box.grey(x, y) < 250 for x in range(left, right))

        top, bottom = min(rows), max(rows) + 1
        while top > 0 and inked(top - 1):
            top -= 1
        while bottom < box.height and inked(bottom):
            bottom += 1
        size = bottom - top
        expected = self.ICON_AT_96 * scale
        if abs(size - expected) > 1 + scale / 2:
            raise Failure("at %d dpi the exit question's icon is %d rows high, not about %d" % (dpi, size, expected))
        sharpness = box.sharpest_steps(left - 1, right + 1, top, bottom)
        if dpi == 96:
            self.icon_sharpness_at_96 = sharpness
        elif sharpness < self.SHARPNESS_KEPT * self.icon_sharpness_at_96:
            raise Failure("at %d dpi the exit question's icon has edges of grey steps %.0f, where at 96 dpi %.0f: "
                          "a smaller one stretched" % (dpi, sharpness, self.icon_sharpness_at_96))
        return "question mark is %d by %d pixels, its edges' steps %.0f" % (right - left, size, sharpness)


class Installation:
    """What the installer makes in the user's folders and registry."""

    def __init__(self, wine):
        self.wine = wine

    def installed(self, *parts):
        return self.wine.user_folder("AppData", "Local", "Programs", "Tovinex", *parts)

    def programs_folder(self, *parts):
        return self.wine.user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", *parts)

    def shortcut(self):
        return self.programs_folder("Tovinex.lnk")

    def startup_shortcut(self):
        return self.programs_folder("Startup", "Tovinex.lnk")

    def uninstall_entry(self):
        done = self.wine.run("reg", "query", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s")
        return b"Tovinex" in done.stdout

    def estimated_size(self):
        """The uninstall entry's EstimatedSize in KiB, which Windows shows in
        its list of installed programs; None without one."""
        done = self.wine.run("reg", "query", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovinex",
                             "/v", "EstimatedSize")
        found = re.search(rb"EstimatedSize\s+REG_DWORD\s+0x([0-9a-fA-F]+)", done.stdout)
        return int(found.group(1), 16) if found else None

    def expect_estimated_size(self):
        """Within a tenth of what the installer put in the folder."""
        folder = self.installed()
        kib = sum(os.path.getsize(os.path.join(directory, name)) for directory, _, names in os.walk(folder)
                  for name in names if name != "Tovinex.ini") / 1024
        estimated = self.estimated_size()
        if estimated is None or abs(estimated - kib) > kib / 10:
            raise Failure("the uninstall entry's EstimatedSize is %s KiB, the installed folder %d KiB"
                          % (estimated, kib))
        return estimated

    def install_silently(self, installer, code=0):
        done = self.wine.run(installer, "/S", timeout=STEP * 6)
        if done.returncode != code:
            raise Failure("the silent installer ended with code %d, not %d" % (done.returncode, code))

    def expect_installed(self, startup):
        found = (self.installed("Tovinex.exe"), self.installed("Uninstall.exe"), self.shortcut(),
                 self.uninstall_entry())
        if not all(found) or bool(self.startup_shortcut()) != startup:
            raise Failure("after the installer: program %s, uninstaller %s, shortcut %s, uninstall entry %s, "
                          "Startup shortcut %s" % (*found, self.startup_shortcut()))

    def uninstall_silently(self):
        # The uninstaller runs on from a copy of itself and returns at once.
        self.wine.run(self.installed("Uninstall.exe"), "/S")
        self.wait_removed(settings=False)

    def wait_removed(self, settings):
        """Until the program, its shortcuts and its entry are gone, and the
        folder with them, or all but the settings file in it."""
        left = [] if settings else ["Tovinex.ini"]

        def removed():
            folder = self.installed()
            held = sorted(os.listdir(folder)) if folder else []
            return (held == left and not self.shortcut() and not self.startup_shortcut()
                    and not self.uninstall_entry())

        wait_for(removed, STEP * 3, "the uninstaller removing the program, its shortcuts and its entry, "
                 "and %s the settings" % ("with them" if settings else "not"))

    def settings(self):
        with open(self.installed("Tovinex.ini"), "rb") as file:
            return file.read()


class PackagesRun:
    def __init__(self, options, processes, work, artifacts):
        self.options = options
        self.work = work
        self.artifacts = artifacts
        self.wine = Wine(work, processes)
        self.installation = Installation(self.wine)

    def go(self):
        for step in (self.zip_starts, self.installer_installs, self.versions_read, self.upgrade_keeps_settings,
                     self.uninstaller_keeps_settings):
            log("ok: " + step())

    def expect_notices(self, folder, which):
        problems = notices_check.problems(folder, self.options.license, self.options.homepage,
                                          [self.options.source_archive, self.options.qt_source_archive])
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

    def installer_installs(self):
        self.installation.install_silently(self.options.installer)
        self.installation.expect_installed(startup=False)
        self.expect_notices(self.installation.installed(), "the installed folder")
        size = self.installation.expect_estimated_size()
        program = Program(self.wine, self.installation.installed("Tovinex.exe"), self.work, self.artifacts)
        program.start()
        program.wait_started()
        self.artifacts.screen("installed.png")
        return "the installer put the program under the user's AppData\\Local\\Programs with a Start menu " \
               "shortcut, no Startup shortcut and an uninstall entry of the user's with its size (%d KiB); the " \
               "installed program started; " % size + program.exit_saves(through_tray=False)

    def version(self, path):
        done = self.wine.run(self.options.side, "version", self.wine.windows_path(path))
        if done.returncode != 0:
            raise Failure("the test's helper read no version resource from %s" % path)
        return dict(line.split(" ", 1) for line in done.stdout.decode().splitlines() if " " in line)

    def versions_read(self):
        version = self.options.version
        for path, description in ((self.options.installer, SETUP),
                                  (self.installation.installed("Uninstall.exe"), REMOVAL),
                                  (self.installation.installed("Tovinex.exe"), "Kvotarium копипастер")):
            read = self.version(path)
            expected = {"ProductName": "Tovinex", "ProductVersion": version, "FileVersion": version,
                        "FileDescription": description, "CompanyName": "Tovinex developers"}
            language, code_page = read.get("Translation", " ").split(" ")
            copyright = read.pop("LegalCopyright", "")
            if (language != "0419" or code_page not in ("1200", "1251")
                    or {name: read.get(name) for name in expected} != expected
                    or not re.match(r"© \d{4} Tovinex developers\. Лицензия: GNU GPL версии 3",
                                    copyright)):
                raise Failure("version resource of %s as Windows reads it: %r, copyright %r" % (path, read, copyright))
        return "Windows reads the installer's, the uninstaller's and the program's version resources in " \
               "Russian (0419), with product, version, description (%r for the uninstaller) and copyright" % REMOVAL

    def upgrade_keeps_settings(self):
        saved = self.installation.settings()
        self.installation.install_silently(self.options.installer)
        self.installation.expect_installed(startup=False)
        if self.installation.settings() != saved:
            raise Failure("the upgrade changed Tovinex.ini to %r" % self.installation.settings())
        return "installing over the install kept Tovinex.ini byte for byte"

    def uninstaller_keeps_settings(self):
        saved = self.installation.settings()
        self.installation.uninstall_silently()
        if self.installation.settings() != saved:
            raise Failure("the silent uninstaller changed Tovinex.ini to %r" % self.installation.settings())
        return "the silent uninstaller removed the program, the shortcut and the uninstall entry, and kept " \
               "Tovinex.ini alone in the folder"


class InstallerRun:
    def __init__(self, options, processes, work, artifacts):
        self.options = options
        self.work = work
        self.artifacts = artifacts
        self.wine = Wine(work, processes)
        self.installation = Installation(self.wine)
        self.setup = Wizard(self.wine, options.side, SETUP, artifacts)
        self.removal = Wizard(self.wine, options.side, REMOVAL, artifacts)
        self.program = None

    def go(self):
        for step in (self.pages_install, self.reinstall_refused_while_running, self.reinstall_keeps_startup,
                     self.uninstaller_asks_to_close, self.uninstaller_removes_settings):
            log("ok: " + step())

    def start(self, exe, name):
        with open(os.path.join(self.work, name + ".log"), "ab") as output:
            return self.wine.start([exe], output)

    def pages_install(self):
        self.start(self.options.installer, "installer")
        setup = self.setup
        window = setup.wait_page(WELCOME)
        setup.shoot("welcome.png", window)
        setup.press(WELCOME, ["Return"], LICENCE, window)
        if not setup.showing("GNU GENERAL PUBLIC LICENSE"):
            raise Failure("the licence page shows no GPL: %r" % setup.blocks())
        setup.shoot("licence.png", window)
        setup.press(LICENCE, ["Return"], COMPONENTS, window)
        setup.tick_second(window)
        setup.shoot("components.png", window)
        setup.press(COMPONENTS, ["Return"], FOLDER_PAGE, window)
        setup.shoot("folder.png", window)
        setup.press(FOLDER_PAGE, ["Return"], FINISH, window)
        setup.shoot("finish.png", window)
        self.installation.expect_installed(startup=True)
        # "Запустить Tovinex" is ticked.
        setup.focus(window)
        desktop.key("Return")
        wait_for(lambda: not setup.windows(), STEP, "the installer closing")
        self.program = Program(self.wine, self.installation.installed("Tovinex.exe"), self.work, self.artifacts)
        self.program.wait_started()
        return "the welcome, licence, components, folder and finish pages came in turn, titled %r; the " \
               "ticked component made the Startup shortcut; the last page started the program" % SETUP

    def reinstall_refused_while_running(self):
        self.installation.install_silently(self.options.installer, code=2)
        if not self.program.windows():
            raise Failure("the program ended during the refused reinstall")
        return "the silent installer, finding the program running, ended with code 2"

    def close_program(self):
        self.program.exit_confirmed(through_tray=False)
        wait_for(lambda: not self.program.windows(), STEP, "the program's windows closing after \"Выход\"")

    def reinstall_keeps_startup(self):
        self.close_program()
        self.installation.install_silently(self.options.installer)
        self.installation.expect_installed(startup=True)
        if self.installation.settings() != tovinex_e2e.SAVED_SETTINGS:
            raise Failure("the reinstall left Tovinex.ini as %r" % self.installation.settings())
        self.program.start()
        self.program.wait_started()
        return "once the program was closed, a silent reinstall kept the Startup shortcut the user chose " \
               "and the settings the program saved"

    def uninstaller_asks_to_close(self):
        self.start(self.installation.installed("Uninstall.exe"), "uninstaller")
        removal = self.removal
        window = removal.wait_page(REMOVAL_CONFIRM)
        removal.shoot("uninstall-confirm.png", window)
        removal.press(REMOVAL_CONFIRM, ["Return"], REMOVAL_COMPONENTS, window)
        if removal.ticks() != [True, False]:
            raise Failure("the uninstaller's components' boxes: %r, not the settings' unticked" % removal.ticks())
        if removal.showing(SPACE_REQUIRED):
            raise Failure("the uninstaller's components page tells the space required: %r" % removal.blocks())
        removal.shoot("uninstall-components.png", window)
        removal.press(REMOVAL_COMPONENTS, ["Return"], RUNNING_QUESTION, window)
        question = removal.windows()[-1]
        removal.shoot("running-question.png", question)
        self.close_program()
        # Retry, the question's default button.
        removal.press(RUNNING_QUESTION, ["Return"], REMOVAL_DONE, question)
        window = removal.wait_page(REMOVAL_DONE)
        if not removal.showing(REMOVAL_DONE_TEXT):
            raise Failure("the uninstaller's last page lacks %r: %r" % (REMOVAL_DONE_TEXT, removal.blocks()))
        removal.shoot("uninstall-done.png", window)
        removal.focus(window)
        desktop.key("Return")
        self.installation.wait_removed(settings=False)
        if self.installation.settings() != tovinex_e2e.SAVED_SETTINGS:
            raise Failure("the uninstaller left Tovinex.ini as %r" % self.installation.settings())
        return "the uninstaller, its components page telling no space required, asked to close the running " \
               "program, went on once it was closed, removed the program and both shortcuts, and kept the " \
               "settings it saved; its last page reads %r" % REMOVAL_DONE_TEXT

    def uninstaller_removes_settings(self):
        self.installation.install_silently(self.options.installer)
        self.installation.expect_installed(startup=False)
        self.start(self.installation.installed("Uninstall.exe"), "uninstaller")
        removal = self.removal
        window = removal.wait_page(REMOVAL_CONFIRM)
        removal.press(REMOVAL_CONFIRM, ["Return"], REMOVAL_COMPONENTS, window)
        removal.tick_second(window)
        removal.shoot("uninstall-settings.png", window)
        removal.press(REMOVAL_COMPONENTS, ["Return"], REMOVAL_DONE, window)
        removal.focus(window)
        desktop.key("Return")
        self.installation.wait_removed(settings=True)
        return "with \"Удалить также настройки\" ticked the uninstaller removed the settings and the " \
               "folder"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("run", choices=["program", "packages", "installer", "dpi"])
    parser.add_argument("--portable")
    parser.add_argument("--side")
    parser.add_argument("--site")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--zip")
    parser.add_argument("--installer")
    parser.add_argument("--license")
    parser.add_argument("--homepage")
    parser.add_argument("--source-archive")
    parser.add_argument("--qt-source-archive")
    parser.add_argument("--version")
    parser.add_argument("--artifacts", required=True)
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("tovinex_windows_e2e: no DISPLAY; run it through scripts/with-desktop.sh")

    artifacts = tovinex_e2e.Artifacts(options.artifacts)
    runs = []

    def go(processes, work):
        if options.run == "program":
            site = tovinex_e2e.start_site(processes, options.site, options.port, work)
            quote = tovinex_e2e.served_quote(options.port)
            run = ProgramRun(options, processes, work, artifacts)
            run.site = site
            run.quote = quote
        elif options.run == "packages":
            run = PackagesRun(options, processes, work, artifacts)
        elif options.run == "dpi":
            run = DpiRun(options, processes, work, artifacts)
        else:
            run = InstallerRun(options, processes, work, artifacts)
        runs.append(run)
        run.go()
        log("passed; screenshots in %s" % artifacts.folder)

    def end_wine():
        for run in runs:
            run.wine.end()

    return tovinex_e2e.run_test(options.port, "tovinex-windows-e2e-", go,
                                lambda: artifacts.screen("failure.png"), end_wine)

if __name__ == "__main__":
    sys.exit(main())
