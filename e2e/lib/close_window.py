"""Asks a top-level window to close, as a window manager's close button does
(a WM_DELETE_WINDOW message), then waits until the window is gone.

Usage: close_window.py <display> <title> [timeout-seconds] [--wait-only]
A timeout of 0 sends the message without waiting; --wait-only waits without
sending it.
"""
import sys
import time

from Xlib import X, display, error, protocol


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
    title = sys.argv[2]
    timeout = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    send = "--wait-only" not in sys.argv[4:]
    root = screen_display.screen().root
    window = find_window(root, title)
    if window is None:
        if not send:
            return  # already gone
        sys.exit(f"no window titled {title!r}")
    if send:
        protocols = screen_display.intern_atom("WM_PROTOCOLS")
        delete = screen_display.intern_atom("WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        screen_display.flush()

    if timeout <= 0:
        return
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if find_window(root, title) is None:
            return
        time.sleep(0.05)
    sys.exit(f"the window {title!r} is still open after {timeout} s")


if __name__ == "__main__":
    main()
