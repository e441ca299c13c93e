#!/usr/bin/env python3
"""Starts a program on an X server of its own and shoots the screen once the
program has drawn and stopped drawing.

    bench/redaction/shoot.py [--size WxH] [--settle SECONDS] [--timeout SECONDS]
        --out SHOT.png -- PROGRAM [ARGUMENTS...]

The server is Xvfb at 96 dpi, on a display it picks itself; the program runs
with a HOME of its own (and, for the office program, a profile whose first-run
tips are off), so no two shots share anything. The screen is read straight
from the server and written as a PNG; the program and the server end with the
shot. Exits non-zero when the program never draws or never holds still.
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

OFFICE_PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="LastTimeDonateShown" oor:op="fuse"><value>9999999999</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="LastTimeGetInvolvedShown" oor:op="fuse"><value>9999999999</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.9</value></prop></item>
</oor:items>
"""


class Screen:
    """The root window of a display, read with XGetImage."""

    def __init__(self, display):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage = None
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        self.root = self.x.XDefaultRootWindow(self.dpy)

    def grab(self, width, height):
        """The screen as rows of BGRX bytes."""
        image = self.x.XGetImage(self.dpy, self.root, 0, 0, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        # XImage: width, height, xoffset, format, char *data, ...; bytes_per_line further on.
        fields = ctypes.cast(image, ctypes.POINTER(ctypes.c_int))
        data_ptr = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
        bytes_per_line = fields[11]
        raw = ctypes.string_at(data_ptr, bytes_per_line * height)
        # XDestroyImage is a macro calling the image's own destroy function.
        destroy = ctypes.cast(image + 96, ctypes.POINTER(ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)))[0]
        destroy(image)
        return raw, bytes_per_line

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def write_png(path, raw, bytes_per_line, width, height):
    rows = bytearray()
    for y in range(height):
        line = raw[y * bytes_per_line: y * bytes_per_line + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows += b"\0" + rgb

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
        f.write(chunk(b"IEND", b""))


def start_server(width, height):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                               "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        piece = os.read(read_end, 16)
        if not piece:
            raise RuntimeError("Xvfb ended before it named its display")
        number += piece
    os.close(read_end)
    return server, ":" + number.decode().strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", default="1280x900")
    parser.add_argument("--settle", type=float, default=4.0,
                        help="seconds the screen must stay the same before it is shot")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--out", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        sys.exit("no program to start")
    width, height = (int(v) for v in args.size.split("x"))

    home = tempfile.mkdtemp(prefix="shoot-home-")
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=f"{home}/.config", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_DATA_HOME=f"{home}/.local/share", XDG_RUNTIME_DIR=f"{home}/run",
               LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8", NO_AT_BRIDGE="1")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if os.path.basename(command[0]) in ("soffice", "libreoffice"):
        profile = f"{home}/office"
        os.makedirs(f"{profile}/user")
        with open(f"{profile}/user/registrymodifications.xcu", "w") as f:
            f.write(OFFICE_PROFILE)
        command = [command[0], f"-env:UserInstallation=file://{profile}", "--norestore", "--nologo",
                   "--nodefault"] + command[1:]

    server, display = start_server(width, height)
    env["DISPLAY"] = display
    program = None
    try:
        screen = Screen(display)
        blank, _ = screen.grab(width, height)
        program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        started = time.monotonic()
        last, still_since = blank, None
        while True:
            time.sleep(0.5)
            now = time.monotonic()
            shot, stride = screen.grab(width, height)
            if shot == blank or shot != last:
                last, still_since = shot, None
            elif still_since is None:
                still_since = now
            elif now - still_since >= args.settle:
                write_png(args.out, shot, stride, width, height)
                print(f"{args.out}: shot after {now - started:.1f} s")
                return 0
            if now - started > args.timeout:
                print(f"{args.out}: the screen never held still", file=sys.stderr)
                return 1
    finally:
        if program is not None:
            try:
                os.killpg(program.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(program.pid, signal.SIGKILL)
        os.killpg(server.pid, signal.SIGTERM)
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
