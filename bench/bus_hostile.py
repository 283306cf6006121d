#!/usr/bin/env python3
"""Hostile and hung applications on the bus against a running monitor, measured from outside.

    dbus-run-session -- bench/bus_hostile.sh          (starts the monitor, then runs this)

Phase 1: one application creates monitor objects as fast as it can, while another asks the
monitor a cheap question every 20 ms: how many objects it got before it was refused, the slowest
answer meanwhile, and the monitor's memory before and after.
Phase 2: a hung application (its callback never answers) is attached first, a well-behaved one
after it; 20 calls are played with morvek-line, each ending in the order 20..1: how many calls the
well-behaved one was asked to name, whether the calls file has them in the order they ended, and
how long the morvek-line commands took, against the same calls without the hung application.
"""
import multiprocessing
import os
import subprocess
import sys
import threading
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "com.morvek.TapiMonitor"
FACTORY = "com.morvek.TapiMonitor.Factory"
MONITOR = "com.morvek.TapiMonitor._TapiMonitor"
CALLBACK = "com.morvek.TapiMonitor._iCallBack"
LINE = sys.argv[1]        # morvek-line
CALLS_FILE = sys.argv[2]  # the monitor's calls file
PID = int(sys.argv[3])    # the monitor


def rss_mb():
    with open(f"/proc/{PID}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def greedy(result):
    bus = dbus.SessionBus(private=True)
    factory = bus.get_object(SERVICE, "/")
    made = 0
    refused = ""
    start = time.monotonic()
    while time.monotonic() - start < 20:
        try:
            factory.CreateTapiMonitor(dbus_interface=FACTORY)
            made += 1
        except dbus.exceptions.DBusException as error:
            refused = f"{error.get_dbus_name()}: {error.get_dbus_message()}"
            # keep hammering for a while: refusals must stay cheap
            for _ in range(2000):
                try:
                    factory.CreateTapiMonitor(dbus_interface=FACTORY)
                except dbus.exceptions.DBusException:
                    pass
            break
    result.put((made, refused))
    time.sleep(1)  # leave the bus with everything held


def phase1():
    bus = dbus.SessionBus(private=True)
    factory = bus.get_object(SERVICE, "/")
    path = factory.CreateTapiMonitor(dbus_interface=FACTORY)
    props = dbus.Interface(bus.get_object(SERVICE, path), "org.freedesktop.DBus.Properties")
    before = rss_mb()
    result = multiprocessing.Queue()
    child = multiprocessing.Process(target=greedy, args=(result,))
    child.start()
    worst = 0.0
    samples = 0
    while child.is_alive() or samples == 0:
        t = time.monotonic()
        props.Get(MONITOR, "CallTableVisible")
        worst = max(worst, time.monotonic() - t)
        samples += 1
        time.sleep(0.02)
    made, refused = result.get()
    # and after it left: the release must not stall the monitor either
    for _ in range(50):
        t = time.monotonic()
        props.Get(MONITOR, "CallTableVisible")
        worst = max(worst, time.monotonic() - t)
        time.sleep(0.02)
    print(f"objects made by one application before refusal: {made + 0} (+1 of ours); refused with {refused}")
    print(f"slowest answer to another application meanwhile: {worst * 1000:.1f} ms over {samples} questions")
    print(f"monitor RSS before {before:.1f} MB, after {rss_mb():.1f} MB")


class Recorder(dbus.service.Object):
    def __init__(self, bus, path, hang):
        super().__init__(bus, path)
        self.hang = hang
        self.arrivals = []
        self.messages = 0

    @dbus.service.method(CALLBACK, in_signature="ss", out_signature="s", async_callbacks=("ok", "err"))
    def CallArrive(self, number, name, ok, err):
        self.arrivals.append(str(number))
        if not self.hang:
            ok(name)

    @dbus.service.method(CALLBACK, in_signature="o", out_signature="", async_callbacks=("ok", "err"))
    def TAPIMessageArrived(self, record, ok, err):
        self.messages += 1
        if not self.hang:
            ok()


def application(hang, ready, report):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    recorder = Recorder(bus, "/CallBack", hang)
    path = bus.get_object(SERVICE, "/").CreateTapiMonitor(dbus_interface=FACTORY)
    dbus.Interface(bus.get_object(SERVICE, path), MONITOR).AttachCallBack(dbus.ObjectPath("/CallBack"))
    ready.set()
    loop = GLib.MainLoop()

    def done():
        report.put((sorted(set(recorder.arrivals)), recorder.messages))
        loop.quit()

    GLib.timeout_add_seconds(int(os.environ.get("APP_SECONDS", "60")), done)
    loop.run()


def line(*args):
    t = time.monotonic()
    out = subprocess.run([LINE, *args], check=True, capture_output=True, text=True).stdout.strip()
    return out, time.monotonic() - t


def play(numbers):
    handles = []
    times = []
    for number in numbers:
        handle, dt = line("offer", "0")
        times.append(dt)
        _, dt = line("callerid", handle, number)
        times.append(dt)
        _, dt = line("state", handle, "connected")
        times.append(dt)
        handles.append(handle)
    for handle in reversed(handles):  # they end in reverse
        _, dt = line("state", handle, "disconnected")
        times.append(dt)
    times.sort()
    return times[len(times) // 2], times[-1]


def calls_file_order(numbers):
    with open(CALLS_FILE, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    found = [n for l in text.splitlines() for n in numbers if f"\t{n}\t" in l]
    return found


def phase2():
    base = [f"0309{i:04d}" for i in range(20)]
    median0, worst0 = play([f"0307{i:04d}" for i in range(20)])
    print(f"morvek-line without a hung application: median {median0 * 1000:.0f} ms, slowest {worst0 * 1000:.0f} ms")
    ctx = multiprocessing.get_context("fork")
    hung_ready, good_ready = ctx.Event(), ctx.Event()
    hung_report, good_report = ctx.Queue(), ctx.Queue()
    hung = ctx.Process(target=application, args=(True, hung_ready, hung_report))
    hung.start()
    hung_ready.wait(20)
    good = ctx.Process(target=application, args=(False, good_ready, good_report))
    good.start()
    good_ready.wait(20)
    median, worst = play(base)
    print(f"morvek-line with a hung application attached first: median {median * 1000:.0f} ms, slowest {worst * 1000:.0f} ms")
    arrivals, messages = good_report.get(timeout=120)
    named = [n for n in base if n in arrivals]
    print(f"the well-behaved application attached after it was asked to name {len(named)} of 20 callers "
          f"and told of {messages} changes")
    order = calls_file_order(base)
    expected = list(reversed(base))
    print(f"calls file: {len(order)} of 20 calls, in the order they ended: {'yes' if order == expected else 'NO ' + str(order)}")
    hung.terminate()
    good.join()


if __name__ == "__main__":
    phase1()
    phase2()
