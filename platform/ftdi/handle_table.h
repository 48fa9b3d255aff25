// Handles of the FTDI layer: one per port for the whole process. A port gets
// its handle the first time a listing shows it and keeps it; the handle is
// usable as listed (the port opens on first use), and after a close its next
// use reopens the port in its reset state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ftdi/port.h"

namespace kavrel::ftdi {

class HandleTable {
public:
    // The port's handle; the table keeps this newest entry to open it by.
    FT_HANDLE enter(std::shared_ptr<PortEntry> entry);
    bool known(FT_HANDLE handle) const { return slot(handle) != nullptr; }
    bool is_open(FT_HANDLE handle) const;
    // The handle's open port, opened now if need be: FT_OK,
    // FT_INVALID_HANDLE, or FT_DEVICE_NOT_OPENED when it cannot be opened.
    FT_STATUS use(FT_HANDLE handle, Port*& port);
    // Closes the port; the handle stays the port's.
    FT_STATUS close(FT_HANDLE handle);

private:
    struct Slot {
        std::shared_ptr<PortEntry> entry;
        std::unique_ptr<Port> port;  // null while closed
    };
    const Slot* slot(FT_HANDLE handle) const;
    Slot* slot(FT_HANDLE handle);

    std::vector<Slot> slots_;
    std::map<std::string, size_t, std::less<>> by_key_;
};

}  // namespace kavrel::ftdi
