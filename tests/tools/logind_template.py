'''logind for the helper-tool tests: python-dbusmock's logind template, with inhibitor
locks whose release is seen at once. ListInhibitors looks at each lock's pipe before it
answers, so a lock closed by its holder is never listed afterwards.'''

import os
import select

import dbus
from gi.repository import GLib
from dbusmock.templates import logind as base

BUS_NAME = base.BUS_NAME
MAIN_OBJ = base.MAIN_OBJ
MAIN_IFACE = base.MAIN_IFACE
SYSTEM_BUS = True

# (what, who, why, mode, uid, pid) and the read end of each lock's pipe, in order taken.
LOCKS = []
# Write ends handed out in Inhibit replies whose own copy here is still open.
HANDED_OUT = []


def _close_handed_out():
    while HANDED_OUT:
        os.close(HANDED_OUT.pop())
    return False


def load(mock, parameters):
    base.load(mock, parameters)


@dbus.service.method(MAIN_IFACE, in_signature='ssss', out_signature='h')
def Inhibit(_, what, who, why, mode):
    read_end, write_end = os.pipe()
    LOCKS.append(((what, who, why, mode, dbus.UInt32(0), dbus.UInt32(0)), read_end))
    # The reply carries its own copy (libdbus duplicates it when the reply is built), so
    # ours is closed once this method has returned: when the loop is next idle, or by the
    # next ListInhibitors, whichever comes first. The holder's copy is then the only one.
    HANDED_OUT.append(write_end)
    GLib.idle_add(_close_handed_out)
    return write_end


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='a(ssssuu)')
def ListInhibitors(_):
    _close_handed_out()
    live = []
    for entry in list(LOCKS):
        record, read_end = entry
        released, _, _ = select.select([read_end], [], [], 0)
        if released:
            os.close(read_end)
            LOCKS.remove(entry)
        else:
            live.append(record)
    return live
