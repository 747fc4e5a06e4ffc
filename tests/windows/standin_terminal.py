"""The stand-in boards' end of a pseudo-terminal, linked where Wine looks for a COM port."""
import fcntl
import os
import pty
import termios
import tty


def linked_terminal(link):
    """Opens a pseudo-terminal, raw, with its terminal side linked to LINK; returns the
    board's side."""
    board, terminal = pty.openpty()
    # The terminal is this process's own: the Wine server, which opens the device itself,
    # must not take it as its controlling terminal and get a hangup when the board goes away.
    os.setsid()
    fcntl.ioctl(terminal, termios.TIOCSCTTY, 0)
    # Raw, or the line discipline would take the command bytes for control characters.
    tty.setraw(terminal, termios.TCSANOW)
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.ttyname(terminal), link)
    return board
