"""KAVREL72 boards from Python.

Captures come back as numpy arrays of shape (channels, samples), playback
takes them, the analysis gives the converter metrics of `kavrel analyze`,
and kavrel.emu plugs virtual boards, so everything runs without hardware.

    >>> import kavrel, kavrel.emu
    >>> kavrel.emu.plug("VRTL0001")
    0
    >>> with kavrel.Board() as b:
    ...     x = b.capture(samples=65536, channels=2)
    >>> kavrel.analyze(x[0], rate=245.76e6)["snr_db"]

Failed board calls raise kavrel.BoardError (a RuntimeError with .status and
.meaning); bad arguments raise ValueError.
"""

from ._kavrel import (
    Board,
    BoardError,
    __version__,
    analyze,
    coherent_frequency,
    list_boards,
    load,
    save,
    tone,
)
from . import emu

# They are this package's names, wherever the extension defines them.
for _name in ("Board", "BoardError"):
    globals()[_name].__module__ = __name__
del _name

__all__ = [
    "Board",
    "BoardError",
    "__version__",
    "analyze",
    "coherent_frequency",
    "emu",
    "list_boards",
    "load",
    "save",
    "tone",
]
