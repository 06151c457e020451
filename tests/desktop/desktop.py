"""The X11 desktop as a user and an onlooker see it, through the command-line
tools of the virtual desktop: windows and their properties, the pointer and
keyboard, the clipboard and screenshots."""

import re
import subprocess
import time

COMMAND_TIMEOUT = 20


class Failure(Exception):
    pass


def wait_for(condition, timeout, what, interval=0.1):
    """Polls condition until it gives something true and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("no %s within %g seconds" % (what, timeout))
        time.sleep(interval)


def run(*command, check=True, stdin=None):
    done = subprocess.run(command, input=stdin, capture_output=True, timeout=COMMAND_TIMEOUT)
    if check and done.returncode != 0:
        raise Failure("%s failed: %s" % (" ".join(command), done.stderr.decode(errors="replace").strip()))
    return done


class Window:
    """One look at a window (xwininfo), taken when it is made."""

    def __init__(self, window_id):
        self.id = window_id
        done = run("xwininfo", "-id", str(window_id), check=False)
        self.exists = done.returncode == 0
        info = done.stdout.decode(errors="replace")

        def field(name):
            found = re.search(r"^\s*%s:\s*(.*)$" % re.escape(name), info, re.MULTILINE)
            return found.group(1).strip() if found else ""

        self.x, self.y = int(field("Absolute upper-left X") or 0), int(field("Absolute upper-left Y") or 0)
        self.width, self.height = int(field("Width") or 0), int(field("Height") or 0)
        self.viewable = field("Map State") == "IsViewable"
        self.override_redirect = field("Override Redirect State") == "yes"

    def centre(self):
        return self.x + self.width // 2, self.y + self.height // 2

    def __repr__(self):
        return "window 0x%x %dx%d+%d+%d" % (self.id, self.width, self.height, self.x, self.y)


def shape_extents(window_id):
    """The bounds of the window's shape, the part of it that is drawn and
    takes the pointer: x, y from its corner, width, height; None for a
    window without one, all of which does."""
    info = run("xwininfo", "-shape", "-id", str(window_id), check=False).stdout.decode(errors="replace")
    found = re.search(r"Window shape extents:\s*(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", info)
    if not found:
        return None
    width, height, x, y = map(int, found.groups())
    return x, y, width, height


def property_text(window_id, name):
    return run("xprop", "-id", str(window_id), name, check=False).stdout.decode(errors="replace")


def cardinals(window_id, name):
    """The numbers of a CARDINAL property of the window; empty when it has none."""
    text = property_text(window_id, name)
    return [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])] if "=" in text else []


def frame_extents(window_id):
    """The window manager's frame around the window: left, right, top, bottom."""
    extents = cardinals(window_id, "_NET_FRAME_EXTENTS")
    return tuple(extents) if len(extents) == 4 else (0, 0, 0, 0)


def work_area():
    """The desktop's area for windows, a tray's strut left out: x, y, width, height."""
    return tuple(cardinals(root_window(), "_NET_WORKAREA")[:4])


def window_type(window_id):
    return property_text(window_id, "_NET_WM_WINDOW_TYPE")


def window_name(window_id):
    found = re.search(r'= "(.*)"', property_text(window_id, "_NET_WM_NAME"))
    return found.group(1) if found else ""


def wm_class(window_id):
    return property_text(window_id, "WM_CLASS")


def instance_name(window_id):
    """The first half of WM_CLASS; None when the window has none."""
    found = re.search(r'= "([^"]*)"', wm_class(window_id))
    return found.group(1) if found else None


def managed(window_id):
    """A window the window manager shows, not a balloon or a tray icon."""
    return "window state: Normal" in property_text(window_id, "WM_STATE")


def parent_of(window_id):
    info = run("xwininfo", "-tree", "-id", str(window_id), check=False).stdout.decode(errors="replace")
    found = re.search(r"Parent window id: (0x[0-9a-f]+)", info)
    return int(found.group(1), 16) if found else None


def root_window():
    info = run("xwininfo", "-root").stdout.decode(errors="replace")
    return int(re.search(r"Window id: (0x[0-9a-f]+)", info).group(1), 16)


def subtree_text(window_id):
    return run("xwininfo", "-tree", "-id", str(window_id), check=False).stdout.decode(errors="replace")


def window_ids(*criteria):
    """Ids of the visible windows matching xdotool search criteria."""
    done = run("xdotool", "search", "--onlyvisible", *criteria, check=False)
    return [int(line) for line in done.stdout.split()]


def search(*criteria):
    """Visible windows matching xdotool search criteria."""
    return [Window(window_id) for window_id in window_ids(*criteria)]


def wait_gone(window_id, timeout, what):
    """Waits until the window is no longer mapped with a name."""
    wait_for(lambda: window_id not in window_ids("--name", "."), timeout, "end of " + what)


def stacking_order():
    """Ids of the managed windows, bottom to top, as the window manager stacks them."""
    listed = property_text(root_window(), "_NET_CLIENT_LIST_STACKING")
    return [int(found, 16) for found in re.findall(r"0x[0-9a-f]+", listed)]


def windows_of(pid):
    return [w for w in search("--pid", str(pid)) if w.exists and w.viewable]


def active_window():
    found = re.search(r"# (0x[0-9a-f]+)", run("xprop", "-root", "_NET_ACTIVE_WINDOW").stdout.decode())
    return int(found.group(1), 16) if found else None


def pointer():
    found = re.search(rb"x:(\d+) y:(\d+)", run("xdotool", "getmouselocation").stdout)
    return int(found.group(1)), int(found.group(2))


def move_pointer(x, y):
    # xdotool's wait for the move would wait for long where the pointer is already.
    if pointer() != (x, y):
        run("xdotool", "mousemove", "--sync", str(x), str(y))


def click(x, y, button=1, times=1):
    move_pointer(x, y)
    run("xdotool", "click", "--repeat", str(times), "--delay", "80", str(button))


def key(*keys):
    run("xdotool", "key", "--delay", "60", *keys)


def activate(window_id):
    run("xdotool", "windowactivate", "--sync", str(window_id), check=False)


def press(window_id, keys):
    """Gives the window the keyboard and presses keys there, whatever modifiers are held."""
    activate(window_id)
    run("xdotool", "key", "--clearmodifiers", keys, check=False)


def clipboard():
    """The clipboard as UTF-8 text, line ends as they are; None when nobody holds it."""
    done = run("xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING", check=False)
    return done.stdout.decode() if done.returncode == 0 else None


def own_clipboard(text, start=subprocess.Popen):
    """Puts text on the clipboard from a process of our own, started with
    start, which serves it until another program takes the clipboard."""
    process = start(["xclip", "-i", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    process.stdin.write(text.encode())
    process.stdin.close()
    wait_for(lambda: clipboard() == text, 10, "clipboard held by xclip")
    return process


def capture(window):
    """The window's pixels as on screen: (width, height, RGB bytes)."""
    pixels = run("import", "-window", str(window.id), "-depth", "8", "rgb:-").stdout
    if len(pixels) != window.width * window.height * 3:
        raise Failure("capture of %r gave %d bytes" % (window, len(pixels)))
    return window.width, window.height, pixels


def capture_steady(window, timeout=10):
    """The window's pixels once two captures in a row agree (painting done)."""
    last = [None]

    def steady():
        now = capture(window)
        same = now == last[0]
        last[0] = now
        return now if same else None

    return wait_for(steady, timeout, "steady picture of %r" % window, interval=0.15)


def screenshot(path, area=None, zoom=None):
    """A PNG of the screen, or of an area (x, y, width, height) of it."""
    command = ["import", "-window", "root"]
    if area:
        command += ["-crop", "%dx%d+%d+%d" % (area[2], area[3], area[0], area[1]), "+repage"]
    if zoom:
        command += ["-filter", "point", "-resize", "%d%%" % (zoom * 100)]
    run(*command, path)
