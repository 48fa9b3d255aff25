"""Virtual KAVREL72 boards: plug, unplug, settings, capture sources, DDR.

A virtual board answers through the same transfers a real one does, so
kavrel.Board, captures and playback work on it unchanged.

    >>> import kavrel, kavrel.emu
    >>> board = kavrel.emu.plug("VRTL0001")
    >>> kavrel.emu.set_source(board, "tones:bits=12;ch1=0.01/0.5/0.001")
    >>> with kavrel.Board("VRTL0001") as b:
    ...     x = b.capture(samples=4096, bits=12)
    >>> kavrel.emu.unplug(board)
"""

from ._kavrel import emu as _native

plug = _native.plug
unplug = _native.unplug
unplug_all = _native.unplug_all
set = _native.set  # noqa: A001 - the module's fixed name
get = _native.get
set_source = _native.set_source
set_tones = _native.set_tones
ddr_read = _native.ddr_read
register = _native.register
fault = _native.fault

__all__ = ["plug", "unplug", "unplug_all", "set", "get", "set_source", "set_tones", "ddr_read", "register", "fault"]
