"""Starts a program on an X display and watches what it puts on the screen.

Prints one JSON object: seconds from the start of the program to the first
frame whose window shows more than one colour ("content"), to the last change
of the screen before it stayed the same for <settle> seconds ("settled"), and
the private memory (Private_Clean + Private_Dirty, KiB) of the program's whole
process tree <idle> seconds after that. Then ends the process tree.

The screen is read as 24 one-pixel rows across the window, every 10 ms: cheap
enough not to slow the program down, dense enough to see text and figures
appear. Both the app and the bare window are watched the same way.

Usage: paint_watch.py <display> <settle> <idle> <timeout> -- command [args...]
"""
import json
import os
import signal
import subprocess
import sys
import time

from Xlib import X, display as xdisplay

ROWS = 24


def largest_window(root):
    best = None
    for child in root.query_tree().children:
        try:
            if child.get_attributes().map_state != X.IsViewable:
                continue
            geometry = child.get_geometry()
        except Exception:  # the window went away meanwhile
            continue
        if geometry.width < 100 or geometry.height < 100:
            continue
        if best is None or geometry.width * geometry.height > best[2] * best[3]:
            best = (geometry.x, geometry.y, geometry.width, geometry.height)
    return best


def frame(root, area):
    x, y, width, height = area
    return tuple(
        root.get_image(x, y + (height * (2 * i + 1)) // (2 * ROWS), width, 1, X.ZPixmap, 0xFFFFFFFF).data
        for i in range(ROWS)
    )


def colours(rows):
    seen = set()
    for row in rows:
        for i in range(0, len(row), 4):
            seen.add(row[i : i + 3])
            if len(seen) > 1:
                return 2
    return len(seen)


def descendants(root_pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(entry))
    found, queue = [], [root_pid]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(children.get(pid, []))
    return found


def private_kib(pids):
    """The private memory of each process, by program name (the UI process, the web process, …)."""
    by_name = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith(("Private_Clean:", "Private_Dirty:")):
                        by_name[name] = by_name.get(name, 0) + int(line.split()[1])
        except OSError:
            pass
    return by_name


def main():
    screen, settle, idle, timeout = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    command = sys.argv[sys.argv.index("--") + 1 :]
    connection = xdisplay.Display(screen)
    root = connection.screen().root
    start = time.monotonic()
    child = subprocess.Popen(command, start_new_session=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = {"content": None, "settled": None, "private_kib": None}
    try:
        last, last_change, area = None, None, None
        while time.monotonic() - start < timeout:
            now = time.monotonic()
            if area is None:
                area = largest_window(root)
            if area is not None:
                try:
                    rows = frame(root, area)
                except Exception:
                    area = None
                    continue
                if rows != last:
                    last, last_change = rows, now
                    if result["content"] is None and colours(rows) > 1:
                        result["content"] = now - start
                elif result["content"] is not None and now - last_change >= settle:
                    result["settled"] = last_change - start
                    break
            time.sleep(0.01)
        if result["settled"] is not None:
            time.sleep(idle)
            by_name = private_kib(descendants(child.pid))
            result["private_kib"] = sum(by_name.values())
            result["private_kib_by_process"] = by_name
    finally:
        for pid in reversed(descendants(child.pid)):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            child.wait(timeout=5)
        except subprocess.TimeoutExpired:
            child.kill()
    print(json.dumps(result))


if __name__ == "__main__":
    main()
