#!/usr/bin/env python3
"""Tovinex on GNOME Shell, with the AppIndicator extension as the
status-notifier host and the shell's own notifications, used with a pointer
and a keyboard of the shell's own and checked from outside through the
shell's Eval and Screenshot, the tray's D-Bus interfaces and xclip through
Xwayland.

    tovinex_gnome.py --program P --site S --port N --faces DIR --artifacts DIR --platform own-choice|wayland

Run it on a desktop of its own: scripts/with-gnome.sh python3 tovinex_gnome.py ...
The program on its own choice of platform (X11 through Xwayland) or natively
on Wayland: its icon in the top bar and its faces, the menu as the item
offers it and as the extension draws it, the banner with the quote's <nick>
lines, OK hiding the window to the tray, the copy from a click on the banner
and from the menu while another window has the focus, a double-click on the
icon showing the window, and the exit question. Through Xwayland xclip reads
each copy back. Natively GNOME has no clipboard protocol for tools and takes
no copy from a window without the focus, so each copy is refused with
"Cannot open clipboard." in a box of its own, the face stays and the
clipboard keeps what it held.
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


def steadily(read):
    """What read() gives once two reads in a row agree: the shell's
    animations done."""
    last = [None]

    def steady():
        now = read()
        same = now == last[0]
        last[0] = now
        return now if same and now else None

    return steady


def steady_screenshot(path):
    def taken():
        screenshot(path)
        with open(path, "rb") as file:
            return file.read()

    wait_for(steadily(taken), STEP, "steady screen", interval=0.2)


# The place of an actor on the screen, rounded; none while it is not laid out
# (a picture just replaced has NaN).
AREA = ("(a => { const area = [...a.get_transformed_position(), ...a.get_transformed_size()].map(Math.round); "
        "return area.every(Number.isFinite) && area[2] > 0 && area[3] > 0 ? area : null; })")


def send(device, events):
    """Events of a pointer or a keyboard of the shell's own (device:
    POINTER, KEYBOARD), which it takes as the user's: a script given the
    device, Clutter, and time (microseconds), to step between events. The
    seat takes a new device a moment later, and drops what comes before."""
    names = {"device": device, "name": "global.tovinex_" + device.lower()}
    wait_for(lambda: shell(
        "(seat => { if (!%(name)s) { %(name)s_count = seat.list_devices().length + 1; %(name)s = "
        "seat.create_virtual_device(imports.gi.Clutter.InputDeviceType.%(device)s_DEVICE); } "
        "return seat.list_devices().length >= %(name)s_count; })"
        "(imports.gi.Clutter.get_default_backend().get_default_seat())" % names),
        STEP, "the shell's own %s" % device.lower())
    shell("(device => { const Clutter = imports.gi.Clutter; let time = GLib.get_monotonic_time(); %s })(%s)" % (
        events, names["name"]))


def click(area, button=1, count=1):
    """Clicks in the middle of the area, with the first button or another
    (3, the right one), once or more."""
    send("POINTER", "device.notify_absolute_motion(time, %d, %d); for (let i = 0; i < %d; i++) "
         "for (const state of [Clutter.ButtonState.PRESSED, Clutter.ButtonState.RELEASED]) "
         "device.notify_button(time += 10000, %d, state);" % (
             area[0] + area[2] // 2, area[1] + area[3] // 2, count, button))


def press(*keys):
    """Presses and releases the keys (Clutter's names: Tab, space)."""
    send("KEYBOARD", "for (const key of %s) for (const state of [Clutter.KeyState.PRESSED, "
         "Clutter.KeyState.RELEASED]) device.notify_keyval(time += 10000, Clutter['KEY_' + key], state);"
         % json.dumps(keys))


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


def give_focus(process, title=None):
    """What a click on the process's window (the one with the title) does.
    Mutter gives a new window the focus only when nothing says the user
    worked on since it was asked for, and gives it back to another when a
    window closes."""
    window = next(w for w in windows(process.pid) if title in (None, w[0]))
    on_window(window[3], "activate(global.get_current_time())")
    wait_for(lambda: [w for w in windows(process.pid) if w[3] == window[3] and w[2]], STEP,
             "%s taking the focus" % (title or "another program's window"))


class Banners:
    """The shell's notifications of the program, and the banner up. GNOME 43
    keeps the name the program gives beside the application it finds for the
    notification; GNOME 48 keeps it only when it finds none, and it always
    finds the program's by its windows, so there the program's are all
    there are: the shell's own are gone at the start."""

    SOURCES = "Main.messageTray.getSources().filter(s => (s.initialTitle ?? 'Tovinex') === 'Tovinex')"

    def notifications(self):
        return shell("%s.flatMap(s => s.notifications).map(n => [n.title, n.bannerBodyText ?? n.body])" % self.SOURCES)

    def banner(self):
        """Title and text of the program's banner, once it is up (the tray's
        state SHOWN, whose module a script can no longer import from GNOME 45 on)."""
        return shell("(b => b && %s.includes(b.notification.source) && Main.messageTray._notificationState === 2 ? "
                     "[b.titleLabel.clutter_text.text, (b.bodyLabel ?? b._bodyLabel).clutter_text.text] : null)"
                     "(Main.messageTray._banner)" % self.SOURCES)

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

    def click(self):
        """A click on the banner, which takes its default action."""
        click(wait_for(lambda: shell("(b => b && %s(b))(Main.messageTray._banner)" % AREA), STEP, "the banner"))
        wait_for(lambda: not self.notifications(), STEP, "banner closing on its default action")


class TopBarItem(TrayItem):
    """The item as GNOME shows it: the extension's button in the top bar,
    and the menu the extension draws from the item's, used with the pointer
    and the keyboard."""

    def __init__(self):
        super().__init__("GNOME Shell")
        self.button = "Main.panel.statusArea['appindicator-%s']" % self.listed

    def icon(self):
        """Where the extension draws the icon, once it does: the innermost
        actor, and in it the box its picture fills (GNOME 48's icon is the
        panel's height and draws the picture in its middle)."""
        return shell("(b => { if (!b?.mapped) return null; let a = b; while (a.get_first_child()) "
                     "a = a.get_first_child(); const area = %s(a); if (!area || !a.content) return area; "
                     "const box = a.get_content_box(); "
                     "return [area[0] + box.x1, area[1] + box.y1, box.get_width(), box.get_height()].map(Math.round); "
                     "})(%s)" % (AREA, self.button))

    def drawn_menu(self):
        """The menu the extension shows: caption (a separator's None),
        whether it can be chosen, and its place; None while it is closed."""
        return shell("(b => b.menu.isOpen ? b.menu._getMenuItems().map(i => [i.has_style_class_name("
                     "'popup-separator-menu-item') ? null : i.label.text, i.sensitive, %s(i)]) : null)"
                     "(%s)" % (AREA, self.button))

    def open_menu(self):
        """The right click on the icon; the menu once it has opened."""
        click(wait_for(lambda: shell("%s(%s)" % (AREA, self.button)), STEP, "the icon's button"), button=3)
        return wait_for(steadily(self.drawn_menu), STEP, "the top bar's menu open", interval=0.2)

    def expect_drawn_menu(self, first, screenshot_path=None):
        """The menu as the extension draws it, every item enabled, with
        the first item's caption given; closed again with Escape."""
        items = self.open_menu()
        captions = [caption for caption, _, _ in items]
        disabled = [caption for caption, enabled, _ in items if caption and not enabled]
        if captions != [first] + wayland_e2e.MENU[1:] or disabled:
            raise Failure("GNOME Shell's menu of the icon: %r, disabled %r" % (captions, disabled))
        if screenshot_path:
            steady_screenshot(screenshot_path)
        press("Escape")
        wait_for(lambda: not self.drawn_menu(), STEP, "the top bar's menu closing on Escape")
        return "the top bar's menu %s, all enabled" % captions

    def choose(self, caption):
        """A click on the item of the menu, opened by a right click."""
        area = next(area for label, _, area in self.open_menu() if label == caption)
        click(area)
        wait_for(lambda: not self.drawn_menu(), STEP, "the top bar's menu closing on %s" % caption)


class Program(wayland_e2e.Program):
    def __init__(self, options, processes, work, platform):
        super().__init__(options, processes, work, platform)
        self.processes, self.work, self.artifacts = processes, work, options.artifacts

    def windows(self, title=None):
        return [w for w in windows(self.process.pid) if title is None or w[0] == title]

    def press_ok(self):
        """OK from the keyboard, with the focus where the start leaves it:
        the settings window's, on the interval field, three stops before
        OK."""
        give_focus(self.process, "Tovinex")
        press("Tab", "Tab", "Tab", "space")
        wait_for(lambda: not self.windows("Tovinex"), STEP, "settings window hiding on OK")

    def drawn_face(self):
        area = wait_for(self.item.icon, STEP, "icon in the top bar")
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
    program.item = TopBarItem()
    banners = Banners()
    banners.expect_first(quote, options.artifacts)
    program.expect_face("laughing", "with the new quote's banner up", drawn=False)
    drawn = program.drawn_face()
    area = wait_for(program.item.icon, STEP, "icon in the top bar")
    if not drawn:
        raise Failure("the top bar shows the icon at %s, but no face there" % (area,))
    screenshot(os.path.join(work, "screen.png"))
    run("convert", os.path.join(work, "screen.png"), "-crop", "%dx%d+%d+0" % (area[2] + 80, 32, area[0] - 40),
        "+repage", "-filter", "point", "-resize", "%d%%" % (ZOOM * 100),
        os.path.join(options.artifacts, "gnome-tray-icon-x%d.png" % ZOOM))
    log("ok: on %s the icon docks in the top bar at %s, offering the laughing face (drawn: %s), and the banner "
        "shows the quote with its <nick> lines" % (CLIENT_TYPES[client], area, drawn))
    log("ok: %s" % program.item.expect_menu())

    # The copies come while the program is in the tray and another window
    # has the focus.
    program.press_ok()
    log("ok: OK hides the settings window")
    expected = quote_oracle.clipboard_text(quote) if xwayland else None
    outcome = "copied the quote (xclip)" if xwayland else "was refused with a box, the clipboard and face kept"
    other = work_elsewhere(processes)
    expect_copy(program, other, banners.click, expected, "a click on the banner")
    log("ok: with another window focused, a click on the banner %s" % outcome)

    log("ok: %s" % program.item.expect_drawn_menu("Отключить", os.path.join(options.artifacts, "gnome-menu.png")))
    program.item.choose("Отключить")
    program.expect_face("frowning", "after pausing from the menu")
    program.item.expect_drawn_menu("Включить")
    expect_copy(program, other, lambda: program.item.choose("Скопировать последнюю цитату"), expected,
                "the menu's copy")
    program.item.choose("Включить")
    wait_for(lambda: program.item.menu()[0][1].get("label") == "Отключить", STEP, "first item back to Отключить")
    other.terminate()
    log("ok: from the menu, pausing frowns and renames the first item; with another window focused, the menu's "
        "copy %s" % outcome)

    click(area, count=2)
    wait_for(lambda: program.windows("Tovinex"), STEP, "settings window on a double-click on the icon")
    log("ok: a double-click on the icon shows the settings window")

    program.expect_exit_question(
        lambda: steady_screenshot(os.path.join(options.artifacts, "gnome-confirmation.png")),
        lambda question: close(question[3]))


def main():
    return wayland_e2e.main(
        __doc__.split("\n\n")[0], scenario, lambda _, path: screenshot(path), "tovinex-gnome-",
        lambda parser: parser.add_argument("--platform", choices=["own-choice", "wayland"], required=True))


if __name__ == "__main__":
    sys.exit(main())
