#!/usr/bin/python3
"""A Qt 5 window for the desktop tests: qt5_window.py TITLE

An entry, a password entry and a multi-line text view; reports what they
receive and obeys commands as window_protocol.py describes. Qt counts text
in UTF-16 units; commands count characters, so offsets are converted.
"""

import ctypes
import sys

from PyQt5.QtCore import QEvent, QSocketNotifier, Qt
from PyQt5.QtGui import QTextCursor
from PyQt5.QtWidgets import QApplication, QLineEdit, QPlainTextEdit, QVBoxLayout, QWidget

from window_protocol import CommandReader, emit, utf16_offset

# Qt gives the X keysym of a key but not its name.
_xlib = ctypes.CDLL("libX11.so.6")
_xlib.XKeysymToString.restype = ctypes.c_char_p
_xlib.XKeysymToString.argtypes = [ctypes.c_ulong]


# Qt's buttons as X numbers them.
X_BUTTONS = {Qt.LeftButton: 1, Qt.MiddleButton: 2, Qt.RightButton: 3, Qt.BackButton: 8,
             Qt.ForwardButton: 9}


def keysym_name(keysym):
    name = _xlib.XKeysymToString(keysym)
    return name.decode() if name else None


class Window(QWidget):
    def __init__(self, title):
        super().__init__()
        self.setWindowTitle(title)
        self.resize(480, 320)
        self.entry = QLineEdit()
        self.password = QLineEdit(echoMode=QLineEdit.Password)
        self.text = QPlainTextEdit()
        self.widgets = {"entry": self.entry, "password": self.password, "text": self.text}
        layout = QVBoxLayout(self)
        for name, widget in self.widgets.items():
            widget.setObjectName(name)
            widget.installEventFilter(self)
            layout.addWidget(widget)
        # The text view's mouse events go to its viewport.
        self.text.viewport().setObjectName("text")
        self.text.viewport().installEventFilter(self)
        for name in ("entry", "password"):
            entry = self.widgets[name]
            entry.textChanged.connect(lambda text, name=name: emit("text", widget=name, text=text))
            entry.returnPressed.connect(
                lambda entry=entry, name=name: emit("activate", widget=name, text=entry.text()))
        self.text.textChanged.connect(
            lambda: emit("text", widget="text", text=self.text.toPlainText()))
        self.ready = False

    def eventFilter(self, widget, event):
        kind = event.type()
        if kind in (QEvent.KeyPress, QEvent.KeyRelease):
            keysym = event.nativeVirtualKey()
            emit("key", type="press" if kind == QEvent.KeyPress else "release", keyval=keysym,
                 name=keysym_name(keysym), state=event.nativeModifiers(),
                 keycode=event.nativeScanCode(), widget=widget.objectName())
        elif kind in (QEvent.MouseButtonPress, QEvent.MouseButtonRelease):
            emit("button", type="press" if kind == QEvent.MouseButtonPress else "release",
                 button=X_BUTTONS.get(event.button()), widget=widget.objectName())
        elif kind == QEvent.Enter:
            emit("pointer", widget=widget.objectName())
        elif kind in (QEvent.FocusIn, QEvent.FocusOut):
            emit("focus", widget=widget.objectName(), focused=kind == QEvent.FocusIn)
            # Qt focuses the entry once the window is active.
            if kind == QEvent.FocusIn and self.isActiveWindow() and not self.ready:
                self.ready = True
                emit("ready")
        return False

    def run(self, command):
        kind = command["command"]
        if kind == "quit":
            QApplication.quit()
            return
        widget = self.widgets[command["widget"]]
        if kind == "focus":
            widget.setFocus()
        elif kind == "set-text" and widget is self.text:
            widget.setPlainText(command["text"])
        elif kind == "set-text":
            widget.setText(command["text"])
        elif kind == "select":
            text = widget.toPlainText() if widget is self.text else widget.text()
            caret = utf16_offset(text, command["caret"])
            anchor = utf16_offset(text, command.get("anchor", command["caret"]))
            if widget is self.text:
                cursor = widget.textCursor()
                cursor.setPosition(anchor)
                cursor.setPosition(caret, QTextCursor.KeepAnchor)
                widget.setTextCursor(cursor)
            else:
                widget.setSelection(anchor, caret - anchor)


def main():
    app = QApplication(sys.argv)
    window = Window(sys.argv[1])
    reader = CommandReader(window.run, QApplication.quit)
    notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Read)
    notifier.activated.connect(lambda _: reader.read() or notifier.setEnabled(False))
    window.entry.setFocus()
    window.show()
    window.activateWindow()
    sys.exit(app.exec_())


if __name__ == "__main__":
    main()
