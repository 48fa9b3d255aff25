// The two USB devices of a board on the usbfs face: the FX3 and the FTDI
// quad bridge (an FT4232H), each answering through the board's models.
#pragma once

#include <memory>

#include "emu/usbfs/usb_function.h"

namespace kavrel::emu::usbfs {

struct Fx3Shape {
    bool usb2 = false;         // enumerated at high speed instead of SuperSpeed
    bool no_bulk_in = false;   // descriptors without the bulk IN endpoint
};

std::unique_ptr<UsbFunction> make_fx3_function(int board, Fx3Shape shape);
std::unique_ptr<UsbFunction> make_ft4232h_function(int board);

}  // namespace kavrel::emu::usbfs
