#!/usr/bin/python3
"""A Qt 6 window for the application matrix: qt6_window.py TITLE FILE

A multi-line text holding FILE's text, focused, with the caret at its start,
then a password entry; Tab moves between them, F2 focuses the text again.
Nothing is printed: the matrix drives it as a user would, through the
keyboard, and reads it through the accessibility bus.
"""

import sys

from PyQt6.QtCore import Qt
from PyQt6.QtWidgets import QApplication, QLineEdit, QPlainTextEdit, QVBoxLayout, QWidget


class Window(QWidget):
    def __init__(self, title, text):
        super().__init__()
        self.setWindowTitle(title)
        self.resize(480, 320)
        self.text = QPlainTextEdit(text)
        self.text.setTabChangesFocus(True)
        self.password = QLineEdit(echoMode=QLineEdit.EchoMode.Password)
        layout = QVBoxLayout(self)
        layout.addWidget(self.text)
        layout.addWidget(self.password)
        self.text.setFocus()

    def keyPressEvent(self, event):
        if event.key() == Qt.Key.Key_F2:
            self.text.setFocus()
        else:
            super().keyPressEvent(event)


def main():
    app = QApplication(sys.argv[:1])
    with open(sys.argv[2], encoding="utf-8") as file:
        window = Window(sys.argv[1], file.read())
    window.show()
    app.exec()


if __name__ == "__main__":
    main()
