#!/usr/bin/env python3
"""Figures of the office server against slow and hostile peers, with the real headless monitor.

    hostile_peers.py MONITOR [--only NAME ...]

Each measurement starts a server of its own (isolated folders, a private session bus) on
127.0.0.1 and prints one line "name: figure (goal)". Measurements: stall, full, memory, trickle,
history, modes, disk (the last mounts a small tmpfs and needs root).
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HOST = "127.0.0.1"


def frame(command, payload=b"", kind=b"0"):
    length = len(payload) + 15
    cmd = b"%04d" % command
    return cmd + kind + b"%06d" % length + payload + cmd


def read_frame(sock, timeout=30.0):
    sock.settimeout(timeout)
    buf = b""
    while True:
        if len(buf) >= 11 and buf[5:11].isdigit() and len(buf) >= int(buf[5:11]):
            return buf[:int(buf[5:11])]
        chunk = sock.recv(1 << 16)
        if not chunk:
            return None
        buf += chunk


def call_line(i, name=b""):
    return b"20110315143005\t20110315143105\t1\t\t\t%d\t%s\t0\tCall finished \t1" % (i, name)


def call_message(number, name, owner=b"{PEER}"):
    # The long form: the calls-file fields, then ID, Owner and NoInfo.
    return (b"20110315143005\t20110315143105\t1\t\t\t" + number + b"\t" + name + b"\t0\tCall finished \t1\t{ID-" +
            number + b"}\t" + owner + b"\tFalse")


def free_port():
    s = socket.socket()
    s.bind((HOST, 0))
    port = s.getsockname()[1]
    s.close()
    return port


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


class Server:
    def __init__(self, monitor, settings, private=True, calls=None, private_dir=None):
        self.monitor = monitor
        self.dir = tempfile.mkdtemp(prefix="morvek-hostile-")
        self.port = free_port()
        self.env = dict(os.environ)
        self.env.update(HOME=self.path("home"), XDG_CONFIG_HOME=self.path("config"),
                        XDG_RUNTIME_DIR=self.path("runtime"))
        os.makedirs(self.path("home/Documents"))
        os.makedirs(self.path("config"))
        os.makedirs(self.path("runtime"), mode=0o700)
        if private:
            self.private = private_dir or self.path("private")
            os.makedirs(self.private, exist_ok=True)
            self.env["VOVOZARURA"] = self.private
        else:
            self.env.pop("VOVOZARURA", None)
            self.private = self.path("home/Documents/MORVEK")
        if calls is not None:
            with open(os.path.join(self.private, "Calls.TXT"), "wb") as f:
                f.write(calls)
        for assignment in ["UseNetwork=1", "IsServer=1", "NetworkPort=%d" % self.port] + settings:
            subprocess.run([monitor, "--set", assignment], env=self.env, check=True, capture_output=True)
        self.log = open(self.path("log"), "wb")
        script = 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0.bus"; echo $$ > "$0.pid"; exec "$@"'
        self.process = subprocess.Popen(["dbus-run-session", "--", "sh", "-c", script, self.path("monitor"), monitor,
                                         "--headless"], env=self.env, stderr=self.log, stdout=subprocess.DEVNULL)
        self.wait_for("TapiMonitor:LoadInstances")
        with open(self.path("monitor.pid")) as f:
            self.pid = int(f.read())

    def path(self, name):
        return os.path.join(self.dir, name)

    def text(self):
        with open(self.path("log"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_for(self, needle, count=1, timeout=30.0):
        end = time.time() + timeout
        while time.time() < end:
            if self.text().count(needle) >= count:
                return True
            time.sleep(0.05)
        return False

    def connect(self, source=None):
        s = socket.socket()
        if source:
            s.bind((source, 0))
        s.connect((HOST, self.port))
        return s

    def stop(self, sig=signal.SIGTERM):
        try:
            os.kill(self.pid, sig)
        except ProcessLookupError:
            pass
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def stall(monitor):
    """Another client's worst wait for an answer while one client with a 4 KB buffer stops reading."""
    server = Server(monitor, ["ReadOldCalls=3000"], calls=b"".join(call_line(i) + b"\r\n" for i in range(3000)))
    stuck = socket.socket()
    stuck.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    stuck.connect((HOST, server.port))
    stuck.setblocking(False)
    requests = frame(100, b"3000") * 400
    sent = [0]

    def push():
        while sent[0] < len(requests):
            try:
                sent[0] += stuck.send(requests[sent[0]:])
            except BlockingIOError:
                time.sleep(0.01)
            except OSError:
                return
    threading.Thread(target=push, daemon=True).start()
    other = server.connect()
    worst = 0.0
    end = time.time() + 12
    while time.time() < end:
        started = time.time()
        other.sendall(frame(100, b"0"))
        answer = read_frame(other)
        worst = max(worst, time.time() - started)
        if answer is None:
            break
        time.sleep(0.1)
    print("stall: another client's worst wait while one client stops reading: %.2f s (goal < 2 s)" % worst)
    server.stop()
    server.remove()


def full(monitor):
    """How long a third address waits while two addresses hold every place."""
    server = Server(monitor, [])
    holders = []
    for i in range(256):
        s = server.connect("127.0.0.2" if i % 2 else "127.0.0.3")
        s.sendall(frame(310, b"0"))
        holders.append(s)
    server.wait_for("Netserver: client requests caller info", 256)
    started = time.time()
    third = server.connect("127.0.0.4")
    third.sendall(frame(100, b"0"))
    answer = read_frame(third, 30)
    waited = time.time() - started
    print("full: a third address while two hold all 256 places: %s after %.3f s (goal: within 2 s)" %
          ("answered" if answer else "refused", waited))
    server.stop()
    server.remove()


def memory(monitor):
    """The server's memory after 300 names of 900,000 characters."""
    server = Server(monitor, [])
    before = rss_kib(server.pid)
    s = server.connect()
    s.setblocking(False)
    name = b"n" * 900000
    for i in range(300):
        data = frame(300, b"07%d\t" % i + name)
        while data:
            try:
                data = data[s.send(data):]
            except BlockingIOError:
                time.sleep(0.001)
            try:
                while s.recv(1 << 20):
                    pass
            except (BlockingIOError, ConnectionError):
                pass
    server.wait_for("Call table: 07299 is", 1, 120)
    time.sleep(3)
    after = rss_kib(server.pid)
    book = os.path.getsize(os.path.join(server.private, "LMPhone.TXT"))
    print("memory: server RSS %d MB at start, %d MB after 300 names of 900,000 characters (+%d MB, goal < 64 MB); "
          "phone book %d bytes" % (before // 1024, after // 1024, (after - before) // 1024, book))
    server.stop()
    server.remove()


def trickle(monitor):
    """Names kept after kill -9 under a trickle of one name a second for 30 s."""
    server = Server(monitor, [])
    s = server.connect()
    sent_at = []
    for i in range(30):
        s.sendall(frame(300, b"09%d\tTrickle %d" % (i, i)))
        sent_at.append(time.time())
        time.sleep(1)
    killed = time.time()
    server.stop(signal.SIGKILL)
    path = os.path.join(server.private, "LMPhone.TXT")
    kept = open(path, "rb").read().count(b"Trickle") if os.path.exists(path) else 0
    older = sum(1 for t in sent_at if killed - t > 3)
    print("trickle: %d of 30 names kept after kill -9 (%d of them older than 3 s; goal: all of those)" % (kept, older))
    server.remove()


def history(monitor):
    """Older calls still shown after two calls with a caller name of 600,000 characters arrived."""
    calls = b"".join(call_line(i) + b"\r\n" for i in range(50))
    server = Server(monitor, [], calls=calls)
    s = server.connect()
    for i in range(2):
        s.sendall(frame(200, call_message(b"555%d" % i, b"C" * 600000)))
    server.wait_for("Call table: in 5551", 1)
    time.sleep(0.5)
    reader = server.connect()
    reader.sendall(frame(100, b"100"))
    answer = read_frame(reader)
    shown = answer[11:-4].count(b"\r\n") if answer else 0
    server.stop()
    private = server.private
    again = Server.__new__(Server)
    # The same folders, started again: the call table's rows at start.
    again.monitor, again.dir, again.env, again.private = monitor, server.dir, server.env, private
    os.remove(server.path("log"))
    again.log = open(again.path("log"), "wb")
    script = 'echo $$ > "$0.pid"; exec "$@"'
    again.process = subprocess.Popen(["dbus-run-session", "--", "sh", "-c", script, again.path("monitor"), monitor,
                                      "--headless"], env=again.env, stderr=again.log, stdout=subprocess.DEVNULL)
    again.wait_for("TapiMonitor:LoadInstances")
    with open(again.path("monitor.pid")) as f:
        again.pid = int(f.read())
    rows = again.text().count("Call table: in ")
    print("history: the answer holds %d of 52 calls; after a restart the call table shows %d calls, %d of the 50 "
          "older (goal: all)" % (shown, rows, sum(1 for i in range(50) if "Call table: in %d ()" % i in again.text())))
    again.stop()
    again.remove()


def modes(monitor):
    """Modes of a new private folder and its files, under umask 022."""
    os.umask(0o022)
    server = Server(monitor, ["TraceFile=1"], private=False)
    s = server.connect()
    s.sendall(frame(300, b"0301\tAnna"))
    s.sendall(frame(200, call_message(b"0301", b"Anna")))
    server.wait_for("Call table: in 0301", 1)
    time.sleep(3)
    server.stop()
    entries = ["MORVEK %o" % (os.stat(server.private).st_mode & 0o777)]
    for name in sorted(os.listdir(server.private)):
        entries.append("%s %o" % (name, os.stat(os.path.join(server.private, name)).st_mode & 0o777))
    registry = os.path.join(server.path("config"), "Morvek", "registry.ini")
    entries.append("registry.ini %o" % (os.stat(registry).st_mode & 0o777))
    print("modes: " + ", ".join(entries))
    server.remove()


def disk(monitor):
    """Names written after a full disk has room again."""
    mount = tempfile.mkdtemp(prefix="morvek-full-")
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", mount], check=True)
    try:
        server = Server(monitor, [], private_dir=mount)
        filler = os.path.join(mount, "filler")
        fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while True:
                os.write(fd, b"x" * 4096)
        except OSError:
            pass
        os.close(fd)
        s = server.connect()
        for i in range(20):
            s.sendall(frame(300, b"06%d\tFull %d" % (i, i)))
        server.wait_for("Identification:SaveData", 1)
        cause = re.search(r"Identification:SaveData[^\n]*", server.text())
        os.remove(filler)
        freed = time.time()
        path = os.path.join(mount, "LMPhone.TXT")
        while time.time() - freed < 60:
            if os.path.exists(path) and open(path, "rb").read().count(b"Full") == 20:
                break
            time.sleep(0.2)
        kept = open(path, "rb").read().count(b"Full") if os.path.exists(path) else 0
        print("disk: the failed save said \"%s\"; %d of 20 names written %.1f s after the disk had room again "
              "(goal: within 35 s)" % (cause.group(0) if cause else "nothing", kept, time.time() - freed))
        server.stop()
        server.remove()
    finally:
        subprocess.run(["umount", mount])
        os.rmdir(mount)


MEASUREMENTS = {"stall": stall, "full": full, "memory": memory, "trickle": trickle, "history": history,
                "modes": modes, "disk": disk}

if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("monitor")
    parser.add_argument("--only", nargs="*", default=list(MEASUREMENTS))
    arguments = parser.parse_args()
    for name in arguments.only:
        MEASUREMENTS[name](os.path.abspath(arguments.monitor))
        sys.stdout.flush()
