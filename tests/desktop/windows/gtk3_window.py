#!/usr/bin/python3
"""A GTK 3 window for the desktop tests: gtk3_window.py TITLE

An entry, a password entry and a multi-line text view; reports what they
receive and obeys commands as window_protocol.py describes.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

from window_protocol import CommandReader, emit  # noqa: E402


class Window(Gtk.Window):
    def __init__(self, title):
        super().__init__(title=title)
        self.entry = Gtk.Entry()
        self.password = Gtk.Entry(visibility=False, input_purpose=Gtk.InputPurpose.PASSWORD)
        self.text = Gtk.TextView()
        self.widgets = {"entry": self.entry, "password": self.password, "text": self.text}
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4)
        for name, widget in self.widgets.items():
            widget.connect("key-press-event", self.on_key, name, "press")
            widget.connect("key-release-event", self.on_key, name, "release")
            widget.connect("button-press-event", self.on_button, name, "press")
            widget.connect("button-release-event", self.on_button, name, "release")
            widget.add_events(Gdk.EventMask.ENTER_NOTIFY_MASK)
            widget.connect("enter-notify-event", self.on_pointer, name)
            widget.connect("focus-in-event", self.on_focus, name, True)
            widget.connect("focus-out-event", self.on_focus, name, False)
            box.pack_start(widget, name == "text", True, 0)
        for name in ("entry", "password"):
            self.widgets[name].connect("changed", self.on_entry_changed, name)
            self.widgets[name].connect("activate", self.on_activate, name)
        self.text.get_buffer().connect("changed", self.on_text_changed)
        self.add(box)
        self.set_default_size(480, 320)
        self.connect("notify::is-active", self.on_active)
        self.connect("destroy", Gtk.main_quit)
        self.ready = False

    def on_active(self, window, _):
        if self.is_active() and not self.ready:
            self.ready = True
            emit("ready")

    def on_key(self, widget, event, name, kind):
        emit("key", type=kind, keyval=event.keyval, name=Gdk.keyval_name(event.keyval),
             state=int(event.state), keycode=event.hardware_keycode, widget=name)
        return False

    def on_button(self, widget, event, name, kind):
        emit("button", type=kind, button=event.button, widget=name)
        return False

    def on_pointer(self, widget, event, name):
        emit("pointer", widget=name)
        return False

    def on_focus(self, widget, event, name, focused):
        emit("focus", widget=name, focused=focused)
        return False

    def on_entry_changed(self, entry, name):
        emit("text", widget=name, text=entry.get_text())

    def on_text_changed(self, buffer):
        emit("text", widget="text", text=buffer.get_text(*buffer.get_bounds(), True))

    def on_activate(self, entry, name):
        emit("activate", widget=name, text=entry.get_text())

    def run(self, command):
        kind = command["command"]
        if kind == "quit":
            self.destroy()
            return
        if kind == "set-clipboard":
            Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text(command["text"], -1)
            return
        widget = self.widgets[command["widget"]]
        if kind == "focus":
            widget.grab_focus()
        elif kind == "set-text" and widget is self.text:
            widget.get_buffer().set_text(command["text"])
        elif kind == "set-text":
            widget.set_text(command["text"])
        elif kind == "select" and widget is self.text:
            buffer = widget.get_buffer()
            caret = buffer.get_iter_at_offset(command["caret"])
            anchor = buffer.get_iter_at_offset(command.get("anchor", command["caret"]))
            buffer.select_range(caret, anchor)
        elif kind == "select":
            widget.select_region(command.get("anchor", command["caret"]), command["caret"])


def main():
    window = Window(sys.argv[1])
    reader = CommandReader(window.run, window.destroy)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, lambda *_: reader.read())
    window.entry.grab_focus()
    window.show_all()
    window.present()
    Gtk.main()


if __name__ == "__main__":
    main()
