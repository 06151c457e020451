#!/usr/bin/env python3
"""Tovinex on GNOME Shell, with the AppIndicator extension as the
status-notifier host and the shell's own notifications, checked from outside
through the shell's Eval and Screenshot, the tray's D-Bus interfaces and
xclip through Xwayland.

    tovinex_gnome.py --program P --site S --port N --faces DIR --artifacts DIR --platform own-choice|wayland

Run it on a desktop of its own: scripts/with-gnome.sh python3 tovinex_gnome.py ...
The program on its own choice of platform (X11 through Xwayland) or natively
on Wayland: its icon in the top bar and its faces, the menu as the extension
reads it, the banner with the quote's <nick> lines, the copy from the
banner's default action and from the menu while another window has the
focus, and the exit question. Through Xwayland xclip reads each copy back.
Natively GNOME has no clipboard protocol for tools and takes no copy from a
window without the focus, so each copy is refused with "Cannot open
clipboard." in a box of its own, the face stays and the clipboard keeps what
it held.
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "desktop"))

import desktop
import quote_oracle
import tovinex_e2e
import wayland_e2e
from desktop import Failure, run, wait_for
from tovinex_e2e import BALLOON_TITLE, HELD_TEXT, STEP, log
from wayland_e2e import TrayItem

# Meta.WindowClientType
CLIENT_TYPES = {0: "Wayland", 1: "X11 through Xwayland"}
ZOOM = 8  # of the icon's picture


def shell(script):
    """What a script evaluated in GNOME Shell gives, or None."""
    done = run("busctl", "--user", "--json=short", "call", "org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell",
               "Eval", "s", script)
    succeeded, result = json.loads(done.stdout)["data"]
    if not succeeded:
        raise Failure("GNOME Shell's Eval of %r: %s" % (script, result))
    return json.loads(result) if result else None


def screenshot(path):
    run("busctl", "--user", "call", "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
        "org.gnome.Shell.Screenshot", "Screenshot", "bbs", "false", "false", path)


def steady_screenshot(path):
    """A screenshot once two in a row agree: the shell's animations done."""
    last = [None]

    def steady():
        screenshot(path)
        with open(path, "rb") as file:
            now = file.read()
        same = now == last[0]
        last[0] = now
        return same

    wait_for(steady, STEP, "steady screen", interval=0.2)


def windows(pid):
    """The windows of a process the shell shows: title, client type, focus
    and the shell's id."""
    return [tuple(w) for w in shell(
        "global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() === %d)"
        ".map(w => [w.get_title(), w.get_client_type(), w.has_focus(), w.get_id()])" % pid)]


def on_window(window_id, call):
    shell("global.get_window_actors().map(a => a.meta_window).find(w => w.get_id() === %d).%s" % (window_id, call))


def close(window_id):
    """What the window's close button does."""
    on_window(window_id, "delete(global.get_current_time())")


def work_elsewhere(processes):
    """Another program's window, where the user works on."""
    other = processes.start(["weston-clickdot"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: windows(other.pid), STEP, "another program's window")
    return other


def give_focus(process):
    """What a click on the process's window does. Mutter gives a new window
    the focus only when nothing says the user worked on since it was asked
    for, and gives it back to another when a window closes."""
    on_window(windows(process.pid)[0][3], "activate(global.get_current_time())")
    wait_for(lambda: windows(process.pid)[0][2], STEP, "another program's window taking the focus")


class Banners:
    """The shell's notifications of the program, and the banner up. The
    shell names a notification's source for the application it finds for
    it, by the window natively; the name the program gives stays beside."""

    SOURCE = "Main.messageTray.getSources().find(s => s.initialTitle === 'Tovinex')"

    def notifications(self):
        return shell("(%s?.notifications ?? []).map(n => [n.title, n.bannerBodyText])" % self.SOURCE)

    def banner(self):
        """Title and text of the program's banner, once it is up."""
        return shell("(b => b && b.notification.source.initialTitle === 'Tovinex' && "
                     "Main.messageTray._notificationState === imports.ui.messageTray.State.SHOWN ? "
                     "[b.titleLabel.clutter_text.text, b.bodyLabel.clutter_text.text] : null)"
                     "(Main.messageTray._banner)")

    def expect_first(self, quote, artifacts):
        shown = wait_for(self.notifications, STEP, "new quote's notification in GNOME Shell")
        if len(shown) != 1:
            raise Failure("GNOME Shell has %d notifications of the program: %r" % (len(shown), shown))
        wayland_e2e.expect_notification_text("GNOME Shell", *shown[0], quote)
        title, text = wait_for(self.banner, STEP, "the program's banner up")
        # The banner draws the lines on one, or one below the other when it
        # is expanded; what matters is that the <nick> tags are there.
        expected = quote_oracle.balloon_text(quote)
        if title != BALLOON_TITLE or text.split() != expected.split():
            raise Failure("the banner draws %r / %r, not %r / %r" % (title, text, BALLOON_TITLE, expected))
        shell("Main.messageTray._expandBanner(false)")
        steady_screenshot(os.path.join(artifacts, "gnome-notification.png"))

    def activate(self):
        """What a click on the banner does."""
        shell("%s.notifications[0].activate()" % self.SOURCE)
        wait_for(lambda: not self.notifications(), STEP, "banner closing on its default action")


class Program(wayland_e2e.Program):
    def __init__(self, options, processes, work, platform):
        super().__init__(options, processes, work, platform)
        self.processes, self.work, self.artifacts = processes, work, options.artifacts

    def windows(self, title=None):
        return [w for w in windows(self.process.pid) if title is None or w[0] == title]

    def icon(self):
        """Where the extension draws the icon in the top bar, once it does.
        A picture it has just replaced has no place (NaN) until it is laid
        out."""
        return shell("(b => { if (!b?.mapped) return null; let a = b; while (a.get_first_child()) "
                     "a = a.get_first_child(); const area = [...a.get_transformed_position(), "
                     "...a.get_transformed_size()].map(Math.round); "
                     "return area.every(Number.isFinite) && area[2] > 0 && area[3] > 0 ? area : null; })"
                     "(Main.panel.statusArea['appindicator-%s'])" % self.item.listed)

    def drawn_face(self):
        area = wait_for(self.icon, STEP, "icon in the top bar")
        path = os.path.join(self.work, "screen.png")
        screenshot(path)
        rgb = run("convert", path, "-crop", "%dx%d+%d+%d" % (area[2], area[3], area[0], area[1]), "+repage",
                  "-depth", "8", "rgb:-").stdout
        return self.faces.face(area[2], area[3], rgb)

    def offered_face(self):
        """The face the item offers the host, in its smallest picture."""
        width, height, argb = min(self.item.property("IconPixmap"), key=lambda pixmap: pixmap[0])
        rgb = bytearray()
        for i in range(0, len(argb), 4):
            rgb += bytes(channel * argb[i] // 255 for channel in argb[i + 1:i + 4])
        return self.faces.face(width, height, bytes(rgb))

    def expect_face(self, expected, after, drawn=True):
        """The face the item offers, and the one the extension draws. The
        extension ignores a picture that comes while it still converts the
        last one of that size, so a face that follows another at once, as the
        new quote's does the start's, may not be drawn until the next."""
        wait_for(lambda: self.offered_face() == expected, STEP, "%s face offered %s" % (expected, after))
        if drawn:
            wait_for(lambda: self.drawn_face() == expected, STEP, "%s face in the top bar %s" % (expected, after))


def expect_copy(program, other, copy, expected, what):
    """The copy while the other process's window has the focus: read back
    through Xwayland, or, natively, refused in a box of the program's own."""
    give_focus(other)
    holder = desktop.own_clipboard(HELD_TEXT, start=program.processes.start)
    before = [w[3] for w in program.windows()]
    face = program.offered_face()
    copy()
    if expected is not None:
        wait_for(lambda: desktop.clipboard() == expected, STEP, "quote on the clipboard after " + what)
        if not windows(other.pid)[0][2]:
            raise Failure("the other program's window lost the focus to %r on %s" % (program.windows(), what))
        program.expect_face("smiling", "after " + what)
        holder.wait(STEP)
        return
    box = wait_for(lambda: [w for w in program.windows() if w[3] not in before], STEP,
                   "box telling the copy was refused after " + what)[0]
    time.sleep(tovinex_e2e.QUIET)
    if desktop.clipboard() != HELD_TEXT or program.offered_face() != face:
        raise Failure("after the refused copy the clipboard holds %r and the face is %s, not %s" % (
            desktop.clipboard(), program.offered_face(), face))
    steady_screenshot(os.path.join(program.artifacts, "gnome-refused-copy.png"))
    close(box[3])
    wait_for(lambda: box[3] not in [w[3] for w in program.windows()], STEP, "the refusal's box closing")
    holder.terminate()


def scenario(options, processes, work, quote):
    platform = None if options.platform == "own-choice" else options.platform
    xwayland = platform is None
    program = Program(options, processes, work, platform)
    _, client, _, _ = wait_for(lambda: program.windows("Tovinex"), STEP, "settings window")[0]
    if CLIENT_TYPES[client] != ("X11 through Xwayland" if xwayland else "Wayland"):
        raise Failure("with QT_QPA_PLATFORM %s the program runs on %s" % (platform or "unset",
                                                                         CLIENT_TYPES[client]))
    program.item = TrayItem("GNOME Shell")
    banners = Banners()
    banners.expect_first(quote, options.artifacts)
    program.expect_face("laughing", "with the new quote's banner up", drawn=False)
    drawn = program.drawn_face()
    area = wait_for(program.icon, STEP, "icon in the top bar")
    if not drawn:
        raise Failure("the top bar shows the icon at %s, but no face there" % (area,))
    screenshot(os.path.join(work, "screen.png"))
    run("convert", os.path.join(work, "screen.png"), "-crop", "%dx%d+%d+0" % (area[2] + 80, 32, area[0] - 40),
        "+repage", "-filter", "point", "-resize", "%d%%" % (ZOOM * 100),
        os.path.join(options.artifacts, "gnome-tray-icon-x%d.png" % ZOOM))
    log("ok: on %s the icon docks in the top bar at %s, offering the laughing face (drawn: %s), and the banner "
        "shows the quote with its <nick> lines" % (CLIENT_TYPES[client], area, drawn))
    log("ok: %s" % program.item.expect_menu())

    expected = quote_oracle.clipboard_text(quote) if xwayland else None
    outcome = "copied the quote (xclip)" if xwayland else "was refused with a box, the clipboard and face kept"
    other = work_elsewhere(processes)
    expect_copy(program, other, banners.activate, expected, "the banner's default action")
    log("ok: with another window focused, the banner's default action %s" % outcome)

    program.item.choose("Отключить")
    program.expect_face("frowning", "after pausing from the menu")
    if program.item.menu()[0][1].get("label") != "Включить":
        raise Failure("after pausing the first item reads %r" % program.item.menu()[0][1].get("label"))
    expect_copy(program, other, lambda: program.item.choose("Скопировать последнюю цитату"), expected,
                "the menu's copy")
    program.item.choose("Включить")
    wait_for(lambda: program.item.menu()[0][1].get("label") == "Отключить", STEP, "first item back to Отключить")
    other.terminate()
    log("ok: from the menu, pausing frowns and renames the first item; with another window focused, the menu's "
        "copy %s" % outcome)

    program.expect_exit_question(
        lambda: steady_screenshot(os.path.join(options.artifacts, "gnome-confirmation.png")),
        lambda question: close(question[3]))


def main():
    return wayland_e2e.main(
        __doc__.split("\n\n")[0], scenario, screenshot, "tovinex-gnome-",
        lambda parser: parser.add_argument("--platform", choices=["own-choice", "wayland"], required=True))


if __name__ == "__main__":
    sys.exit(main())
