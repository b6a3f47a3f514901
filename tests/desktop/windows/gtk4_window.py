#!/usr/bin/python3
"""A GTK 4 window for the desktop tests: gtk4_window.py TITLE

An entry, a password entry and a multi-line text view; reports what they
receive and obeys commands as window_protocol.py describes.
"""

import ctypes
import os
import sys
import warnings

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

from window_protocol import CommandReader, emit  # noqa: E402

# PyGObject 3.42 cannot hand a GTK 4 event to Python (the argument arrives as
# None, with this warning), so button events are read through the C API.
warnings.filterwarnings("ignore", "g_value_get_object: assertion")
_gtk = ctypes.CDLL("libgtk-4.so.1")
_gtk.gtk_event_controller_get_current_event.restype = ctypes.c_void_p
_gtk.gtk_event_controller_get_current_event.argtypes = [ctypes.c_void_p]
_gtk.gdk_event_get_event_type.argtypes = [ctypes.c_void_p]
_gtk.gdk_button_event_get_button.argtypes = [ctypes.c_void_p]
_gtk.gdk_button_event_get_button.restype = ctypes.c_uint
ctypes.pythonapi.PyCapsule_GetPointer.restype = ctypes.c_void_p
ctypes.pythonapi.PyCapsule_GetPointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
BUTTON_EVENTS = {int(Gdk.EventType.BUTTON_PRESS): "press",
                 int(Gdk.EventType.BUTTON_RELEASE): "release"}


def button_event(controller):
    """("press"|"release", X button) of the event controller handles now, or None."""
    handle = ctypes.pythonapi.PyCapsule_GetPointer(controller.__gpointer__, None)
    event = _gtk.gtk_event_controller_get_current_event(handle)
    kind = BUTTON_EVENTS.get(_gtk.gdk_event_get_event_type(event))
    return kind and (kind, _gtk.gdk_button_event_get_button(event))


class Window(Gtk.Window):
    def __init__(self, title, loop):
        super().__init__(title=title, default_width=480, default_height=320)
        self.loop = loop
        self.entry = Gtk.Entry()
        self.password = Gtk.PasswordEntry()
        self.text = Gtk.TextView(vexpand=True)
        self.widgets = {"entry": self.entry, "password": self.password, "text": self.text}
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=4)
        for name, widget in self.widgets.items():
            # Capture: the entries' inner text widget would consume the keys first.
            keys = Gtk.EventControllerKey(propagation_phase=Gtk.PropagationPhase.CAPTURE)
            keys.connect("key-pressed", self.on_key, name, "press")
            keys.connect("key-released", self.on_key, name, "release")
            widget.add_controller(keys)
            # A click gesture would miss the releases of clicks the widget claims.
            buttons = Gtk.EventControllerLegacy(propagation_phase=Gtk.PropagationPhase.CAPTURE)
            buttons.connect("event", self.on_button, name)
            widget.add_controller(buttons)
            pointer = Gtk.EventControllerMotion()
            pointer.connect("enter", self.on_pointer, name)
            widget.add_controller(pointer)
            focus = Gtk.EventControllerFocus()
            focus.connect("enter", self.on_focus, name, True)
            focus.connect("leave", self.on_focus, name, False)
            widget.add_controller(focus)
            box.append(widget)
        for name in ("entry", "password"):
            self.widgets[name].connect("changed", self.on_entry_changed, name)
            self.widgets[name].connect("activate", self.on_activate, name)
        self.text.get_buffer().connect("changed", self.on_text_changed)
        self.set_child(box)
        self.connect("notify::is-active", self.on_active)
        self.connect("close-request", lambda _: self.quit())
        self.connect("realize", self.on_realize)
        self.painted = False
        self.ready = False
        self.held_selection = None  # (widget name, anchor, caret)
        self.hold_timer = None

    def quit(self):
        self.destroy()
        self.loop.quit()

    # Ready once active and drawn: a pointer that moves in before the first
    # layout points at the bare window, and GTK sends its clicks there.
    def on_realize(self, _):
        self.get_frame_clock().connect("after-paint", self.on_painted)

    def on_painted(self, clock):
        if not self.painted:
            self.painted = True
            self.on_active(self, None)

    def on_active(self, window, _):
        if self.is_active() and self.painted and not self.ready:
            self.ready = True
            emit("ready")

    def on_key(self, controller, keyval, keycode, state, name, kind):
        if kind == "press":
            # Typing moves the caret on purpose; a held selection would undo it.
            self.held_selection = None
        emit("key", type=kind, keyval=keyval, name=Gdk.keyval_name(keyval), state=int(state),
             keycode=keycode, widget=name)
        return False

    def on_button(self, controller, _, name):
        event = button_event(controller)
        if event:
            emit("button", type=event[0], button=event[1], widget=name)
        return False

    def on_pointer(self, controller, x, y, name):
        emit("pointer", widget=name)

    def on_focus(self, controller, name, focused):
        emit("focus", widget=name, focused=focused)

    def on_entry_changed(self, entry, name):
        emit("text", widget=name, text=entry.get_text())

    def on_text_changed(self, buffer):
        emit("text", widget="text", text=buffer.get_text(*buffer.get_bounds(), True))

    def on_activate(self, entry, name):
        emit("activate", widget=name, text=entry.get_text())

    def run(self, command):
        kind = command["command"]
        self.held_selection = None
        if kind == "quit":
            self.quit()
            return
        widget = self.widgets[command["widget"]]
        if kind == "focus":
            widget.grab_focus()
        elif kind == "set-text" and widget is self.text:
            widget.get_buffer().set_text(command["text"])
        elif kind == "set-text":
            widget.set_text(command["text"])
        elif kind == "select":
            anchor = command.get("anchor", command["caret"])
            self.hold_selection(command["widget"], anchor, command["caret"])

    def select(self, widget, anchor, caret):
        if widget is self.text:
            buffer = widget.get_buffer()
            buffer.select_range(buffer.get_iter_at_offset(caret), buffer.get_iter_at_offset(anchor))
        else:
            widget.select_region(anchor, caret)

    def selection(self, widget):
        """The selected characters as (start, end); (caret, caret) when none."""
        if widget is self.text:
            buffer = widget.get_buffer()
            ends = (buffer.get_iter_at_mark(buffer.get_selection_bound()).get_offset(),
                    buffer.get_iter_at_mark(buffer.get_insert()).get_offset())
            return (min(ends), max(ends))
        return widget.get_selection_bounds() or (widget.get_position(), widget.get_position())

    def hold_selection(self, name, anchor, caret):
        # GTK 4 collapses a selection when the X primary selection goes to
        # another owner, and under load that happened in CI shortly after a
        # select. The selection a test asked for is kept until its next command
        # or the next key press.
        self.select(self.widgets[name], anchor, caret)
        self.held_selection = (name, anchor, caret)
        if self.hold_timer is None:
            self.hold_timer = GLib.timeout_add(50, self.check_held_selection)

    def check_held_selection(self):
        if self.held_selection is None:
            self.hold_timer = None
            return False
        name, anchor, caret = self.held_selection
        held = self.selection(self.widgets[name])
        if held != (min(anchor, caret), max(anchor, caret)):
            emit("selection-restored", widget=name, found=list(held))
            self.select(self.widgets[name], anchor, caret)
        return True


def main():
    # GTK 3 names the program after its command line; GTK 4 does not, and an
    # unnamed program is unnamed on AT-SPI and its window has no class.
    GLib.set_prgname(os.path.basename(sys.argv[0]))
    loop = GLib.MainLoop()
    window = Window(sys.argv[1], loop)
    reader = CommandReader(window.run, window.quit)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, lambda *_: reader.read())
    window.entry.grab_focus()
    window.present()
    loop.run()


if __name__ == "__main__":
    main()
