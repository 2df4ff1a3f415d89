"""Runs a command with its standard error on a new terminal and its standard
output to a file, a pipe or the same terminal, and writes what the terminal
showed to standard output:  OnTerminal.py file|pipe|terminal COMMAND...
"""
import fcntl
import os
import pty
import struct
import subprocess
import sys
import tempfile
import termios

where, command = sys.argv[1], sys.argv[2:]
master, slave = pty.openpty()
# Wide enough that no path wraps.
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 1000, 0, 0))
with tempfile.TemporaryFile() as out_file:
    out = {"file": out_file, "pipe": subprocess.PIPE, "terminal": slave}[where]
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's last writer has gone
            break
        if not chunk:
            break
        shown += chunk
    if where == "pipe":
        child.stdout.read()
    status = child.wait()
sys.stdout.buffer.write(shown)
sys.exit(status)
