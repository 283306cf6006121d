#!/usr/bin/env python3
"""How long the first message of a burst takes to reach every client of the monitor's server.

A gateway sends M call messages back to back; N clients connected before it note when the first
of them arrives whole. The figure of one run is the slowest client's latency of that message
(arrival minus the send time the gateway wrote into it), next to how long the gateway took to
send the whole burst: the first message must not wait for the burst to be read.

Uses the LAN fan-out harness (../shared/bench/fanout_load.py) to start the monitor, to shake
hands and to build the messages, so that the messages and the monitor's start are the harness's.

    fanout_first.py HARNESS MONITOR [--n 10 50 100] [--m 10000] [--reps 3]

Prints one line per N: "N median_ms max_ms send_ms" (medians of the runs; max_ms the worst run).
"""
import argparse
import importlib.util
import multiprocessing as mp
import os
import selectors
import socket
import statistics
import sys
import tempfile
import time


def load_harness(path):
    spec = importlib.util.spec_from_file_location("fanout_load", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def first_frame(buf, fl):
    """The send time written into the first whole frame of buf, or None while it is incomplete."""
    if len(buf) < 11 or not buf[5:11].isdigit():
        return None
    length = int(buf[5:11])
    if len(buf) < length:
        return None
    match = fl.MV_NAME_RE.search(bytes(buf[11:length - 4]))
    if not match:
        raise RuntimeError("first frame is no call message: %r" % bytes(buf[:80]))
    return int(match.group(1))


def reader(fl, port, n, ctl):
    # Forked: the harness module comes along as it is.
    try:
        selector = selectors.DefaultSelector()
        buffers = []
        for i in range(n):
            s = socket.create_connection((fl.HOST, port), timeout=15)
            buffers.append(bytearray(fl.mv_handshake(s, "client %d" % i)))
            s.setblocking(False)
            selector.register(s, selectors.EVENT_READ, i)
        ctl.send("ready")
        latency = [None] * n
        waiting = n
        deadline = time.monotonic() + 30
        while waiting and time.monotonic() < deadline:
            for key, _ in selector.select(0.05):
                data = key.fileobj.recv(1 << 18)
                now = time.monotonic_ns()
                i = key.data
                if not data:
                    selector.unregister(key.fileobj)
                    continue
                if latency[i] is not None:
                    continue
                buffers[i] += data
                sent = first_frame(buffers[i], fl)
                if sent is not None:
                    latency[i] = (now - sent) / 1e6
                    waiting -= 1
        # Keep reading until the gateway is done, so that the server is never held up by us.
        while not ctl.poll():
            for key, _ in selector.select(0.05):
                if not key.fileobj.recv(1 << 18):
                    selector.unregister(key.fileobj)
        ctl.send(latency)
    except Exception as error:  # report, never hang the parent
        ctl.send("error: %r" % error)


def run(fl, n, m):
    port = fl.free_port()
    workdir = tempfile.mkdtemp(prefix="fanout-first-n%d-" % n)
    process, _, pid = fl.start_morvek(port, workdir)
    parent, child = mp.Pipe()
    clients = mp.get_context("fork").Process(target=reader, args=(fl, port, n, child))
    try:
        clients.start()
        if parent.recv() != "ready":
            raise RuntimeError("the clients did not connect")
        gateway = fl.gw_connect(port, "morvek")
        started = time.monotonic()
        fl.gw_blast(gateway, m, "morvek")
        send_ms = (time.monotonic() - started - 0.5) * 1000  # gw_blast waits 0.5 s at its end
        parent.send("done")
        latency = parent.recv()
        gateway.close()
        if isinstance(latency, str) or None in latency:
            raise RuntimeError("first message missing: %s" % latency)
        return max(latency), send_ms
    finally:
        fl.stop_morvek(process, pid)
        clients.join(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("harness")
    parser.add_argument("monitor")
    parser.add_argument("--n", type=int, nargs="+", default=[10, 50, 100])
    parser.add_argument("--m", type=int, default=10000)
    parser.add_argument("--reps", type=int, default=3)
    args = parser.parse_args()
    fl = load_harness(args.harness)
    fl.MORVEK = os.path.abspath(args.monitor)
    for n in args.n:
        runs = [run(fl, n, args.m) for _ in range(args.reps)]
        worst = [r[0] for r in runs]
        print("%d %.2f %.2f %.1f" % (n, statistics.median(worst), max(worst), statistics.median(r[1] for r in runs)))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
