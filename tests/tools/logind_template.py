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


def load(mock, parameters):
    base.load(mock, parameters)


@dbus.service.method(MAIN_IFACE, in_signature='ssss', out_signature='h')
def Inhibit(_, what, who, why, mode):
    read_end, write_end = os.pipe()
    LOCKS.append(((what, who, why, mode, dbus.UInt32(0), dbus.UInt32(0)), read_end))
    # The reply carries its own copy; once it is sent, the holder's copy is the only
    # write end left.
    GLib.idle_add(os.close, write_end)
    return write_end


@dbus.service.method(MAIN_IFACE, in_signature='', out_signature='a(ssssuu)')
def ListInhibitors(_):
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
