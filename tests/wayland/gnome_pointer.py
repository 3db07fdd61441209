"""A mouse for GNOME Shell, through mutter's remote desktop, and what the
shell shows as the pointer, from its screenshots. The shell answers a
screenshot only to a caller that holds the desktop portal's name, which this
takes (the shell runs on a bus of its own). Reads one command a line and
answers "done" once the shell has it:

  move X Y     the pointer to (X, Y) of the WIDTH x HEIGHT screen
  click X Y    the same, then the left button down and up
  cursor       prints "hidden" when a screenshot taken with the pointer drawn
               in is the same as one without it, else "shown"

usage: gnome_pointer.py SCRATCH_FOLDER WIDTH HEIGHT
"""
import filecmp
import sys

import dbus

BTN_LEFT = 0x110


def main():
    work, width, height = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    bus = dbus.SessionBus()
    bus.request_name('org.freedesktop.impl.portal.desktop.gnome')
    # The shell starts in its overview, where no window takes the pointer.
    dbus.Interface(bus.get_object('org.gnome.Shell', '/org/gnome/Shell'),
                   'org.freedesktop.DBus.Properties').Set('org.gnome.Shell', 'OverviewActive', False)
    remote = 'org.gnome.Mutter.RemoteDesktop'
    path = dbus.Interface(bus.get_object(remote, '/org/gnome/Mutter/RemoteDesktop'), remote).CreateSession()
    session = dbus.Interface(bus.get_object(remote, path), remote + '.Session')
    session.Start()
    shot = dbus.Interface(bus.get_object('org.gnome.Shell.Screenshot', '/org/gnome/Shell/Screenshot'),
                          'org.gnome.Shell.Screenshot')
    for line in sys.stdin:
        words = line.split()
        if words and words[0] in ('move', 'click') and len(words) == 3:
            # Absolute moves need a screen cast; relative ones from the far
            # corner do not (GNOME's hot corner holds a pointer at the near one).
            session.NotifyPointerMotionRelative(100000.0, 100000.0)
            session.NotifyPointerMotionRelative(float(words[1]) - width + 1, float(words[2]) - height + 1)
            if words[0] == 'click':
                session.NotifyPointerButton(BTN_LEFT, True)
                session.NotifyPointerButton(BTN_LEFT, False)
        elif words == ['cursor']:
            shown, bare = work + '/with-pointer.png', work + '/without-pointer.png'
            shot.Screenshot(True, False, shown)
            shot.Screenshot(False, False, bare)
            print('hidden' if filecmp.cmp(shown, bare, shallow=False) else 'shown')
        else:
            print('not a command: ' + line.strip(), file=sys.stderr)
            return 2
        print('done', flush=True)
    session.Stop()
    return 0


sys.exit(main())
