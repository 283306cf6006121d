#!/usr/bin/env python3
"""Names the callers of the Morvek TAPI Monitor from a table of its own and prints every change of
a call until the call is named (the monitor tells an application of a call's changes until it has
offered the call as new), as a CRM or a receptionist's script would.

    python3 name_callers.py [NUMBER=NAME ...]

It attaches a callback to the monitor on the session bus (the bus starts the monitor when it does
not run yet), attaches again whenever the monitor comes back after a restart, and runs until it
is interrupted. Needs Debian's python3-dbus and python3-gi.
"""
import signal
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "com.morvek.TapiMonitor"
CALLBACK = "com.morvek.TapiMonitor._iCallBack"
MONITOR = "com.morvek.TapiMonitor._TapiMonitor"
RECORD = "com.morvek.TapiMonitor._clsCallInfo"

NAMES = {"0301234567": "Anna Berg", "0899": "Bert Krause"}


class CallBack(dbus.service.Object):
    """The monitor calls this for every change of a call and for every new caller."""

    def __init__(self, bus, path):
        super().__init__(bus, path)
        self.bus = bus

    @dbus.service.method(CALLBACK, in_signature="ss", out_signature="s")
    def CallArrive(self, number, name):
        known = NAMES.get(str(number), str(name))
        print(f"call from {number}: {known or '(unknown)'}", flush=True)
        return known  # the monitor keeps it in its phone book

    @dbus.service.method(CALLBACK, in_signature="o", out_signature="", sender_keyword="sender")
    def TAPIMessageArrived(self, record, sender=None):
        # The monitor's own record, live: read now, it shows the call as it is now. Asked of the
        # monitor that called (not of the service name, which would start a monitor that is gone).
        proxy = self.bus.get_object(sender or SERVICE, record, introspect=False)
        values = dbus.Interface(proxy, "org.freedesktop.DBus.Properties").GetAll(RECORD)
        print(f"change: line {values['LineIx']} state {values['LineState']} {values['LastMsg'].strip()!r} "
              f"from {values['CallingID'] or '-'} to {values['CalledId'] or '-'}", flush=True)


class Session:
    """Attached to the monitor while it runs. The monitor restarts when its settings change (and an
    admin may restart it): its objects and our callback go with the old process, so we follow the
    service's owner and attach again to the new one."""

    def __init__(self, bus):
        self.bus = bus
        self.owner = None
        self.path = None
        self.callback_id = None

    def attach(self):
        # The first call may start the monitor; after it we talk to that very process, so that a
        # monitor that has gone is never started again by our own calls.
        factory = self.bus.get_object(SERVICE, "/")
        self.path = factory.CreateTapiMonitor(dbus_interface="com.morvek.TapiMonitor.Factory")
        self.owner = self.bus.get_name_owner(SERVICE)
        monitor = dbus.Interface(self.bus.get_object(self.owner, self.path, introspect=False), MONITOR)
        self.callback_id = monitor.AttachCallBack(dbus.ObjectPath("/CallBack"))
        print(f"attached {self.callback_id}", flush=True)

    def owner_changed(self, name, old_owner, new_owner):
        if name != SERVICE:
            return
        if old_owner and self.callback_id:
            self.callback_id = None
            print("the monitor has gone; waiting for it to come back", flush=True)
        if new_owner and not self.callback_id:
            try:
                self.attach()
            except dbus.exceptions.DBusException as error:
                print(f"cannot attach: {error.get_dbus_message()}", flush=True)

    def detach(self):
        if not self.callback_id:
            return
        try:
            monitor = dbus.Interface(self.bus.get_object(self.owner, self.path, introspect=False), MONITOR)
            monitor.FreeCallBack(self.callback_id)  # as the interface asks, before we go
            factory = self.bus.get_object(self.owner, "/", introspect=False)
            factory.Release(self.path, dbus_interface="com.morvek.TapiMonitor.Factory")
        except dbus.exceptions.DBusException:
            pass  # the monitor went first: nothing of ours is left there
        self.callback_id = None


def main():
    for pair in sys.argv[1:]:
        number, _, name = pair.partition("=")
        NAMES[number] = name
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    CallBack(bus, "/CallBack")
    session = Session(bus)
    bus.add_signal_receiver(session.owner_changed, signal_name="NameOwnerChanged",
                            dbus_interface="org.freedesktop.DBus", arg0=SERVICE)
    session.attach()  # the bus starts the monitor when it does not run yet

    loop = GLib.MainLoop()

    def stop(*_):
        session.detach()
        loop.quit()

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, stop)
    loop.run()


if __name__ == "__main__":
    main()
