// The usbfs face of the virtual boards: under umockdev-wrapper with
// KAVREL_EMU_USBFS=1, every plugged board is published as kernel-level USB
// devices (its FX3 and its FTDI bridge), so libusb-1.0 and libftdi1 reach it
// as they reach hardware, and the virtual backends list no board.
#pragma once

namespace kavrel::emu::usbfs {

// True when this process runs the usbfs face (decided when kavrel_emu loads).
bool active();
// Publishes new devices and removes those of boards that left; called
// without the board lock (umockdev's worker must be free to answer).
void sync_testbed();

}  // namespace kavrel::emu::usbfs
