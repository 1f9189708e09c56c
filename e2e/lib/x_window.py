"""Hides a top-level window (unmaps it, as a window manager does when it
minimises one) or tells whether it is shown, by its title.

Usage: x_window.py <display> <title> hide|state
"state" prints "shown" or "hidden".
"""
import sys

from Xlib import X, display, error


def find_window(window, title):
    try:
        if window.get_wm_name() == title:
            return window
        for child in window.query_tree().children:
            found = find_window(child, title)
            if found is not None:
                return found
    except error.XError:
        pass  # a window that went away while we looked
    return None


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
