#!/usr/bin/env python3
"""Reads each window of the program through the AT-SPI accessibility bus, as a screen reader
does, and checks what it is told: every control a user can reach has a name, every edit is
labelled by a label that has one, every picture says what it shows, and no hidden control is
offered to the keyboard.

    check_tree.py HOST

HOST is the a11y_window_host program. Run inside a session bus with an X display (see
run-atspi): the accessibility bus is started on demand by at-spi-bus-launcher.
"""
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

# Window name of the host, and the field names it must show (beside the rules for all).
WINDOWS = {
    "main": [],
    "about": [],
    "account": ["メールアドレス", "パスワード"],
    "account-stored": ["メールアドレス", "パスワード"],
    "auth-progress": [],
    "transfer": ["宛先 名前1", "宛先 メールアドレス1", "宛先 名前4", "宛先 メールアドレス4",
                 "件名", "メッセージ", "パスワード", "ファイル"],
    "upload-progress": [],
    "finish": ["宛先", "日時", "件名", "メッセージ", "ファイル"],
}

EDITS = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT}
# Controls a user reaches or reads as a whole: each must have a name.
NAMED = EDITS | {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_LIST,
                 pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_PROGRESS_BAR,
                 pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON}
DEADLINE_S = 30


def wait_for(what, condition):
    """Polls `condition` until it returns something true, or fails after the deadline."""
    end = time.monotonic() + DEADLINE_S
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def enable_accessibility():
    """Says on the session bus that assistive technology is running, as a screen reader does;
    this also starts the accessibility bus."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue  # an application that went away meanwhile
    return None


def shown_window(app):
    for window in app:
        if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def nodes(root):
    yield root
    for child in root:
        if child is not None:
            yield from nodes(child)


def describe(node):
    return "%s %r (child %d of %s %r)" % (node.getRoleName(), node.name,
                                          node.getIndexInParent(), node.parent.getRoleName(),
                                          node.parent.name)


def check_window(window):
    """Problems found in one window's tree, and the names of its edits and lists."""
    problems = []
    names = set()
    for node in nodes(window):
        role = node.getRole()
        state = node.getState()
        showing = state.contains(pyatspi.STATE_SHOWING)
        if not showing:
            if state.contains(pyatspi.STATE_FOCUSABLE):
                problems.append("hidden yet focusable: " + describe(node))
            continue
        interactive = role in NAMED or state.contains(pyatspi.STATE_FOCUSABLE)
        if interactive and not node.name.strip():
            problems.append("no name: " + describe(node))
        if role in EDITS or role in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX,
                                     pyatspi.ROLE_TABLE, pyatspi.ROLE_PROGRESS_BAR):
            names.add(node.name)
        if role in EDITS:
            labels = [relation.getTarget(i)
                      for relation in node.getRelationSet()
                      if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                      for i in range(relation.getNTargets())]
            if not labels:
                problems.append("not labelled by anything: " + describe(node))
            for label in labels:
                if not label.name.strip():
                    problems.append("labelled by an unnamed %s: %s"
                                    % (label.getRoleName(), describe(node)))
    return problems, names


def main():
    host = sys.argv[1]
    enable_accessibility()
    failures = 0
    for name, expected in WINDOWS.items():
        process = subprocess.Popen([host, name], stdout=subprocess.PIPE, text=True)
        try:
            if process.stdout.readline().strip() != "ready":
                raise AssertionError("the host did not open the window")
            app = wait_for("the program on the accessibility bus",
                           lambda: application_of(process.pid))
            window = wait_for("its window", lambda: shown_window(app))
            problems, names = check_window(window)
            problems += ["no field named %r" % n for n in expected if n not in names]
        except AssertionError as error:
            problems = [str(error)]
        finally:
            process.terminate()
            process.wait()
        status = "ok" if not problems else "FAILED"
        print("%s: %s" % (name, status))
        for problem in problems:
            print("  " + problem)
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
