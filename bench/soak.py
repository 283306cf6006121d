#!/usr/bin/env python3
"""Soak: the headless office server for a long run with LAN clients that come and go.

    soak.py MONITOR LINE [--minutes 10] [--calls 200000] [--names 20000] [--clients 50]

The simulated lines play CALLS calls (each with a number of its own) spread over the run, through
`morvek-line play`; CLIENTS Python clients read, disconnect and reconnect at random and between
them send NAMES names; one more client stays connected throughout. At the end the server is
killed with SIGKILL. Checks: every call once in the calls file, the steady client saw each call's
end once, every name in the phone book, and the server's memory (RSS after the first minute
against the end). Prints one line per figure.
"""
import argparse
import os
import random
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostile_peers as hp  # noqa: E402


def frames(buf):
    out = []
    while len(buf) >= 11 and buf[5:11].isdigit() and len(buf) >= int(buf[5:11]):
        n = int(buf[5:11])
        out.append(bytes(buf[:n]))
        del buf[:n]
    return out


def steady_client(port, seen, stop):
    s = socket.create_connection((hp.HOST, port))
    s.sendall(hp.frame(100, b"0"))
    s.settimeout(1)
    buf = bytearray()
    while not stop.is_set():
        try:
            chunk = s.recv(1 << 20)
        except socket.timeout:
            continue
        if not chunk:
            if not stop.is_set():
                seen["closed"] = True
            return
        buf += chunk
        for f in frames(buf):
            if f[:4] != b"0200":
                continue
            fields = f[11:-4].split(b"\t")
            if len(fields) >= 11 and fields[7] == b"0":  # the call's end
                seen[fields[5]] = seen.get(fields[5], 0) + 1


def roaming_client(index, port, names, sent, stop):
    rnd = random.Random(index)
    while not stop.is_set():
        try:
            s = socket.create_connection((hp.HOST, port), timeout=10)
            s.sendall(hp.frame(100, b"100"))
            s.settimeout(0.2)
            until = time.time() + rnd.uniform(0.5, 8)
            while time.time() < until and not stop.is_set():
                if names and rnd.random() < 0.5:
                    number, name = names.pop()
                    s.sendall(hp.frame(300, number + b"\t" + name))
                    sent.append((number, time.time()))
                try:
                    if rnd.random() < 0.9 and not s.recv(1 << 20):
                        break
                except socket.timeout:
                    pass
            s.close()
        except OSError:
            time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("monitor")
    parser.add_argument("line")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--names", type=int, default=20000)
    parser.add_argument("--clients", type=int, default=50)
    a = parser.parse_args()
    server = hp.Server(os.path.abspath(a.monitor), ["MaxCallLines=5000", "ReadOldCalls=100"])
    print("server pid %d, folder %s" % (server.pid, server.dir), flush=True)
    stop = threading.Event()
    seen = {}
    threading.Thread(target=steady_client, args=(server.port, seen, stop), daemon=True).start()
    names = [(b"07%06d" % i, b"Soak name %d" % i) for i in range(a.names)]
    names.reverse()
    sent = []
    for i in range(a.clients):
        threading.Thread(target=roaming_client, args=(i, server.port, names, sent, stop), daemon=True).start()

    # The scenario: every call its own number, paced over the run.
    pause = a.minutes * 60 / a.calls
    lines = []
    for i in range(a.calls):
        lines += ["offer c%d %d" % (i, i % 3), "callerid c%d 09%07d" % (i, i), "state c%d connected" % i,
                  "state c%d disconnected" % i, "wait %.4f" % pause]
    script = os.path.join(server.dir, "soak.scenario")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    bus = open(server.path("monitor.bus")).read().strip() if os.path.exists(server.path("monitor.bus")) else None
    env = dict(server.env)
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
    started = time.time()
    # The server's memory is sampled while the calls are played, not only after.
    rss = []
    output = open(os.path.join(server.dir, "play.out"), "w+")
    player = subprocess.Popen([os.path.abspath(a.line), "play", script], env=env, stdout=output,
                              stderr=subprocess.STDOUT, text=True)
    while player.poll() is None:
        try:
            player.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
        rss.append((time.time() - started, hp.rss_kib(server.pid)))
    if player.returncode != 0:
        server.stop(signal.SIGKILL)
        output.seek(0)
        sys.exit("morvek-line play failed: " + output.read())
    calls_path = os.path.join(server.private, "Calls.TXT")

    def written():
        try:
            with open(calls_path, "rb") as f:
                return f.read().count(b"\n")
        except OSError:
            return 0
    deadline = started + a.minutes * 60 * 3
    while time.time() < deadline:
        time.sleep(10)
        rss.append((time.time() - started, hp.rss_kib(server.pid)))
        if written() >= a.calls:
            break
    elapsed = time.time() - started
    stop_names_at = time.time()
    while names and time.time() - stop_names_at < 60:
        time.sleep(1)
    time.sleep(3)  # every name older than 3 s must be on the disk
    stop.set()
    server.stop(signal.SIGKILL)

    with open(calls_path, "rb") as f:
        numbers = [line.split(b"\t")[5] for line in f.read().split(b"\r\n") if line.count(b"\t") >= 9]
    unique = len(set(numbers))
    book_path = os.path.join(server.private, "LMPhone.TXT")
    book = open(book_path, "rb").read() if os.path.exists(book_path) else b""
    kept = sum(1 for number, _ in sent if number + b"\t" in book)
    once = sum(1 for i in range(a.calls) if seen.get(b"09%07d" % i) == 1)
    print("calls: %d played in %.0f s; calls file %d lines, %d distinct numbers (goal: %d each once)" %
          (a.calls, elapsed, len(numbers), unique, a.calls))
    print("steady client: saw the end of %d calls exactly once, %d more than once, %d never%s" %
          (once, sum(1 for v in seen.values() if isinstance(v, int) and v > 1),
           a.calls - len([k for k in seen if k != "closed"]), " (it was disconnected)" if "closed" in seen else ""))
    print("names: %d sent, %d in the phone book after kill -9" % (len(sent), kept))
    first = next((kib for t, kib in rss if t >= 60), rss[0][1] if rss else -1)
    print("rss: %d KiB after the first minute, %d KiB at the end (%+.1f %%); samples %s" %
          (first, rss[-1][1] if rss else -1, 100.0 * ((rss[-1][1] if rss else 0) - first) / max(first, 1),
           " ".join("%d:%d" % (t, k // 1024) for t, k in rss)))
    server.remove()


if __name__ == "__main__":
    main()
