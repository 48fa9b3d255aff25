#include "brdctl/core/ftdi_write.h"

#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t write_all(FT_HANDLE handle, std::span<const uint8_t> bytes) {
    DWORD written = 0;
    const FT_STATUS s = FT_Write(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    if (written != bytes.size()) return KAVREL_SHORT_WRITE;
    return static_cast<int32_t>(s);
}

}  // namespace kavrel::brdctl
