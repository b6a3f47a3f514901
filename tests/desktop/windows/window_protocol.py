"""What the test windows share: JSON lines out, JSON commands in.

Events go to standard output, one JSON object a line, ASCII only:
  {"event": "ready"}  once the window is shown and active, the entry focused
  {"event": "key", "type": "press"|"release", "keyval": X keysym, "name": its
   name, "state": modifier mask (Shift 1, Lock 2, Control 4, Alt 8 in every
   toolkit), "keycode": X keycode, "widget": W}
  {"event": "button", "type": "press"|"release", "button": X button, "widget": W}
  {"event": "pointer", "widget": W}  when the pointer enters the widget
  {"event": "text", "widget": W, "text": T}  after any change, commands' too
  {"event": "activate", "widget": "entry"|"password", "text": T}  on Return
  {"event": "focus", "widget": W, "focused": true|false}
Commands arrive on standard input, one JSON object a line:
  {"command": "focus", "widget": W}
  {"command": "set-text", "widget": W, "text": T}
  {"command": "select", "widget": W, "caret": C, "anchor": A}  (anchor optional)
  {"command": "set-clipboard", "text": T}  (GTK 3 only; under Wayland after
   a key reached the window, which owns the clipboard only with its serial)
  {"command": "quit"}
W is "entry", "password" or "text"; offsets count characters (code points).
Each command is answered with {"event": "done", "command": ...} once carried
out; the end of standard input quits.
"""

import json
import os
import sys

WIDGETS = ("entry", "password", "text")


def emit(event, **fields):
    sys.stdout.write(json.dumps({"event": event, **fields}) + "\n")
    sys.stdout.flush()


def utf16_offset(text, characters):
    """A character offset in text as UTF-16 code units, which Qt counts in."""
    return len(text[:characters].encode("utf-16-le")) // 2


class CommandReader:
    """Splits what standard input holds into commands, without blocking."""

    def __init__(self, run, quit):
        self._run = run
        self._quit = quit
        self._pending = b""

    def read(self):
        """Runs each complete command now readable; False at the end of input."""
        chunk = os.read(sys.stdin.fileno(), 1 << 20)
        if not chunk:
            self._quit()
            return False
        *lines, self._pending = (self._pending + chunk).split(b"\n")
        for line in lines:
            if line.strip():
                command = json.loads(line)
                self._run(command)
                emit("done", command=command["command"])
        return True
