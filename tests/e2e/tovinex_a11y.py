#!/usr/bin/env python3
"""Tovinex as a screen reader sees it: the accessibility tree of the running
program read over AT-SPI, as Orca reads it, for the settings window, the About
window and the exit question: each control's role, name and state, the
interval field's value and bounds, and the focus moving through the controls
in the window's tab order.

    tovinex_a11y.py --program P --site S --port N --faces DIR --artifacts DIR

P is a build of the program aimed at 127.0.0.1:N, S the sample site, DIR the
face pictures. It starts the accessibility bus on the session bus it is given:
run it on a desktop of its own with one, with Debian's Python (pyatspi):
scripts/with-desktop.sh --dbus /usr/bin/python3 tovinex_a11y.py ...
"""

import argparse
import functools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "desktop"))

import desktop
import tovinex_e2e
from desktop import Failure, wait_for
from tovinex_e2e import STEP, log

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
INTERVAL_LABEL = "Периодичность проверки (в минутах)"
REGEX_LABEL = "Регулярное выражение"

# The settings window's tree below its frame, in order, as (role, name,
# states): of the states, "+s" must be set, "-s" must not. Fillers without a name are the
# toolkit's containers and left out; the interval field's container is one, so
# the field reads as the one spin button.
SETTINGS_TREE = [
    ("panel", "Настройки", ""),
    ("label", INTERVAL_LABEL, ""),
    ("spin button", INTERVAL_LABEL, "+focusable, +enabled, +editable"),
    ("push button", "Больше", "-focusable, +enabled"),
    ("push button", "Меньше", "-focusable, +enabled"),
    ("label", REGEX_LABEL, ""),
    ("text", REGEX_LABEL, "-enabled"),
    ("check box", "Запускать при старте системы", "-enabled, -checked"),
    ("check box", "Случайные цитаты", "+focusable, +enabled, -checked"),
    ("push button", "Восстановить умолчания", "+focusable, +enabled"),
    ("push button", "Вручную", "+focusable, +enabled"),
    ("push button", "OK", "+focusable, +enabled"),
    ("menu bar", "", ""),
    ("menu item", "Файл", ""),
    ("popup menu", "", ""),
    ("menu item", "Лог", "-enabled"),
    ("separator", "", ""),
    ("menu item", "Выход", "+enabled"),
    ("menu item", "?", ""),
    ("popup menu", "", ""),
    ("menu item", "О программе", "+enabled"),
]
# Tab from the field, and round to it again; the disabled controls are passed.
SETTINGS_TABS = [("spin button", INTERVAL_LABEL), ("push button", "Восстановить умолчания"),
                 ("check box", "Случайные цитаты"), ("push button", "OK"), ("push button", "Вручную"),
                 ("spin button", INTERVAL_LABEL)]
ABOUT_TREE = [("text", "", "+focusable, +multi line, +read only, -editable")]
EXIT_TREE = [
    ("image", "", ""),
    ("label", "Неужели вы хотите выйти? :(", ""),
    ("panel", "", ""),
    ("push button", "Yes", "+focusable, +enabled"),
    ("push button", "No", "+focusable, +enabled"),
]
EXIT_TABS = [("push button", "Yes"), ("push button", "No"), ("push button", "Yes")]
# Roles that take the keyboard focus as a control; a container of the
# focused control reads as focused too.
CONTROL_ROLES = {"spin button", "text", "check box", "push button"}


@functools.cache
def role_names():
    """pyatspi's role constants by value, named as the constant is ("push
    button" for ROLE_PUSH_BUTTON)."""
    import pyatspi

    return {int(value): name[len("ROLE_"):].lower().replace("_", " ")
            for name, value in vars(pyatspi).items() if name.startswith("ROLE_") and not isinstance(value, dict)}


def role_of(node):
    """The node's role by its value: AT-SPI renames roles between versions
    (2.56 reads a push button as "button")."""
    return role_names()[int(node.getRole())]


class Reader:
    """The accessibility tree through pyatspi, read fresh each time: the
    client library's cache follows the program only through events it
    dispatches, and the tree fills in as the program builds its windows."""

    def __init__(self):
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import GLib
        import pyatspi

        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.desktop = pyatspi.Registry.getDesktop(0)

    def pump(self):
        while self.context.pending():
            self.context.iteration(False)

    def window(self, application, role, name):
        """The program's top-level window of that role and name, or None."""
        self.pump()
        self.desktop.clearCache()
        for app in self.desktop:
            if app is None or app.name != application:
                continue
            for window in app:
                if window is not None and role_of(window) == role and window.name == name:
                    return window
        return None

    def states(self, node):
        node.clearCache()
        return {self.pyatspi.stateToString(s) for s in node.getState().getStates()}

    def tree(self, window):
        """(role, name, node) of the window's descendants in order, without
        the unnamed fillers and the scroll bars."""
        window.clearCache()
        found = []

        def walk(node):
            for child in node:
                if child is None:
                    raise LookupError("a child of %r went while it was read" % node.name)
                role = role_of(child)
                if not (role == "filler" and not child.name) and role != "scroll bar":
                    found.append((role, child.name, child))
                walk(child)

        walk(window)
        return found

    def focused(self, window):
        """(role, name) of the control with the keyboard focus, or None."""
        for role, name, node in self.tree(window):
            if role in CONTROL_ROLES and "focused" in self.states(node):
                return role, name
        return None

    def value(self, node):
        value = node.queryValue()
        return value.currentValue, value.minimumValue, value.maximumValue

    def text(self, node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    def labels(self, node):
        return [relation.getTarget(0).name for relation in node.getRelationSet()
                if relation.getRelationType() == self.pyatspi.RELATION_LABELLED_BY]


def wait_read(read, what):
    """Waits for read() to give something true and returns that. A call the
    program does not answer in time, or an object that went, counts as not
    yet; the last such error, or what read() last said, makes the failure."""
    last = [None]

    def condition():
        try:
            return read()
        except Exception as error:  # GLib.Error, and what pyatspi raises for a gone object
            last[0] = error
            return None

    try:
        return wait_for(condition, STEP, what)
    except Failure as failure:
        raise Failure("%s%s" % (failure, "; last error: %s" % last[0] if last[0] else ""))


def mismatches(reader, window, expected):
    """What differs between the window's tree and the expected one."""
    tree = reader.tree(window)
    shown = [(role, name) for role, name, _ in tree]
    wanted = [(role, name) for role, name, _ in expected]
    if shown != wanted:
        return "the tree %s, not %s" % (shown, wanted)
    wrong = []
    for (role, name, node), (_, _, states) in zip(tree, expected):
        have = reader.states(node)
        for state in filter(None, (state.strip() for state in states.split(","))):
            if (state[1:] in have) != (state[0] == "+"):
                wrong.append("%s %r: %s" % (role, name, state))
    return "; ".join(wrong)


def expect_tree(reader, window, expected, what):
    """Waits for the window's tree to read as expected; the last difference
    is the failure."""
    last = [""]

    def matches():
        last[0] = mismatches(reader, window, expected)
        return not last[0]

    try:
        wait_read(matches, "%s as expected" % what)
    except Failure as failure:
        raise Failure("%s; it differs in: %s" % (failure, last[0])) if last[0] else failure
    return {(role, name): node for role, name, node in reader.tree(window)}


def expect_tabs(reader, window, window_id, order, what):
    """The focus on the first control of order, and Tab moving it to each next one."""
    for step, expected in enumerate(order):
        if step:
            desktop.press(window_id, "Tab")
        seen = [None]

        def arrived():
            seen[0] = reader.focused(window)
            return seen[0] == expected

        try:
            wait_read(arrived, "focus on %s %r in %s after %d Tabs" % (*expected, what, step))
        except Failure as failure:
            raise Failure("%s; it is on %s" % (failure, seen[0]))


def expect_value(reader, node, expected, after):
    wait_read(lambda: reader.value(node) == expected and reader.text(node) == "%d" % expected[0],
              "the interval field reading %d in %d..%d %s" % (*expected, after))


class A11yRun(tovinex_e2e.Run):
    def go(self, reader):
        self.reader = reader
        for step in (self.icon_docks, self.settings_window, self.about_window, self.exit_question):
            log("ok: " + step())

    def settings_window(self):
        self.window = wait_for(self.main_window, STEP, "settings window")
        window = wait_read(lambda: self.reader.window("Tovinex", "frame", "Tovinex"),
                           "settings window in the accessibility tree")
        nodes = expect_tree(self.reader, window, SETTINGS_TREE, "the settings window")
        field = nodes[("spin button", INTERVAL_LABEL)]
        expect_value(self.reader, field, (5, 1, 30), "at start")
        labels = self.reader.labels(field)
        if INTERVAL_LABEL not in labels:
            raise Failure("the interval field is labelled by %s, not by its label" % labels)
        self.artifacts.screen("settings.png", self.window, margin=24)
        desktop.activate(self.window.id)
        expect_tabs(self.reader, window, self.window.id, SETTINGS_TABS, "the settings window")
        desktop.press(self.window.id, "Up")
        expect_value(self.reader, field, (6, 1, 30), "after Up")
        desktop.press(self.window.id, "Down")
        expect_value(self.reader, field, (5, 1, 30), "after Down")
        # A screen reader deletes to the end with -1, as the bus passes it.
        editable = field.queryEditableText()
        editable.setTextContents("12345")
        editable.deleteText(3, -1)
        wait_read(lambda: self.reader.text(field) == "123", "the field reading 123 after deleting 3..-1 of 12345")
        editable.setTextContents("5")
        expect_value(self.reader, field, (5, 1, 30), "written back")
        return "the settings window reads control by control, the field as one spin button of 5 in 1..30 named " \
               "by its label, the Tab order as shown, Up and Down change the value read, and a delete to the end " \
               "by -1 deletes to the end"

    def about_window(self):
        desktop.press(self.window.id, "alt")
        desktop.key("Right", "Down", "Return")  # "?", "О программе"
        about = wait_for(lambda: self.windows_named("О программе"), STEP, "About window")[0]
        window = wait_read(lambda: self.reader.window("Tovinex", "dialog", "О программе"),
                           "About window in the accessibility tree as a dialog")
        memo = expect_tree(self.reader, window, ABOUT_TREE, "the About window")[("text", "")]
        lines = self.reader.text(memo).split("\n")
        if len(lines) != 43 or lines[0] != "Kvotarium копипастер" or not lines[-1].endswith("https://tovinex.github.io/"):
            raise Failure("the About window's text reads %r" % lines)
        wait_read(lambda: "focused" in self.reader.states(memo), "focus on the About text")
        self.artifacts.screen("about.png", about, margin=24)
        desktop.press(about.id, "alt+F4")
        wait_for(lambda: not self.windows_named("О программе"), STEP, "About window hiding")
        return "the About window is a dialog named \"О программе\" whose read-only text, all 43 lines, reads as " \
               "text and has the focus"

    def exit_question(self):
        box = self.ask_exit()
        window = wait_read(lambda: self.reader.window("Tovinex", "alert", "Confirm"),
                           "exit question in the accessibility tree")
        expect_tree(self.reader, window, EXIT_TREE, "the exit question")
        self.artifacts.screen("confirmation.png", box, margin=30)
        expect_tabs(self.reader, window, box.id, EXIT_TABS, "the exit question")
        desktop.key("y")
        tovinex_e2e.expect_saved_and_ended(self.process, self.ini)
        return "the exit question is an alert with its text, Yes then No then Yes again under Tab; Yes ends the " \
               "program"


def start_bus(processes, work):
    """The accessibility bus for the test's session bus, and its registry."""
    with open(os.path.join(work, "at-spi.log"), "wb") as output:
        processes.start([BUS_LAUNCHER, "--launch-immediately"], stdout=output, stderr=output)
    wait_for(lambda: b"true" in tovinex_e2e.ask_bus("NameHasOwner", "org.a11y.Bus"), STEP,
             "accessibility bus on the session bus")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--port", required=True, type=int)
    parser.add_argument("--faces", required=True)
    parser.add_argument("--artifacts", required=True)
    options = parser.parse_args()
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS", "").startswith("unix:"):
        sys.exit("tovinex_a11y: no DISPLAY or session bus; run it through scripts/with-desktop.sh --dbus")

    artifacts = tovinex_e2e.Artifacts(options.artifacts)

    def go(processes, work):
        run = A11yRun(options, processes, work, artifacts)
        start_bus(processes, work)
        reader = Reader()
        run.site = tovinex_e2e.start_site(processes, options.site, options.port, work)
        # Qt serves its tree only where a screen reader asked for it, or always with this.
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        run.start()
        run.go(reader)
        log("passed; screenshots in %s" % artifacts.folder)

    return tovinex_e2e.run_test(options.port, "tovinex-a11y-", go, lambda: artifacts.screen("failure.png"))

if __name__ == "__main__":
    sys.exit(main())
