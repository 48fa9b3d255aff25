"""Fixtures: a virtual board plugged for one test and pulled after it."""

import itertools

import pytest

import kavrel
import kavrel.emu

_serials = (f"PYT{n:05d}" for n in itertools.count())


class VirtualBoard:
    """A plugged virtual board: its emu id and serial, and a Board over it."""

    def __init__(self, revision=1):
        self.serial = next(_serials)
        self.id = kavrel.emu.plug(self.serial, revision)

    def open(self):
        return kavrel.Board(self.serial)


@pytest.fixture
def virtual_board():
    board = VirtualBoard()
    yield board
    try:
        kavrel.emu.unplug(board.id)
    except ValueError:
        pass  # the test pulled it itself


@pytest.fixture
def board(virtual_board):
    with virtual_board.open() as b:
        yield b
