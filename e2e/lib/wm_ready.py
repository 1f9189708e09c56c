"""Waits until a window manager runs on a display (it has announced itself
on the root window, as EWMH window managers do).

Usage: wm_ready.py <display> [timeout-seconds]
"""
import sys
import time

from Xlib import X, display


def main():
    screen_display = display.Display(sys.argv[1])
    root = screen_display.screen().root
    check = screen_display.intern_atom("_NET_SUPPORTING_WM_CHECK")
    deadline = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) > 2 else 10.0)
    while time.monotonic() < deadline:
        if root.get_full_property(check, X.AnyPropertyType) is not None:
            return
        time.sleep(0.05)
    sys.exit("no window manager announced itself")


if __name__ == "__main__":
    main()
