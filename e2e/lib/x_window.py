"""Hides a top-level window (unmaps it, as a window manager does when it
minimises one) or tells whether it is shown, by its title.

Usage: x_window.py <display> <title> hide|state
"state" prints "shown" or "hidden".
"""
import sys

from Xlib import X, display

from close_window import find_window  # this folder is on the path of a script run from it


def main():
    screen_display = display.Display(sys.argv[1])
    window = find_window(screen_display.screen().root, sys.argv[2])
    if window is None:
        sys.exit(f"no window titled {sys.argv[2]!r}")
    if sys.argv[3] == "hide":
        window.unmap()
        screen_display.sync()
    else:
        viewable = window.get_attributes().map_state == X.IsViewable
        print("shown" if viewable else "hidden")


if __name__ == "__main__":
    main()
