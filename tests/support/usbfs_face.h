// Whether this test process reaches the virtual boards through their usbfs
// face (libusb-1.0 and libftdi1 under umockdev) rather than the virtual
// backends. A few things no FT4232H can show are checked on the virtual
// face only: a partial write (libftdi1 sends the rest), port counts other
// than four, per-port descriptions, and the port time-outs and transfer
// sizes (libftdi1 keeps them on the host).
#pragma once

#include <cstdlib>
#include <cstring>

namespace kavrel::test {

inline bool usbfs_face() {
    const char* v = std::getenv("KAVREL_EMU_USBFS");
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace kavrel::test

// Skips the rest of a test that checks what only the virtual face shows.
#define KAVREL_VIRTUAL_FACE_ONLY(what) \
    if (::kavrel::test::usbfs_face()) GTEST_SKIP() << what << ": not visible through an FT4232H"

// A setting libftdi1 keeps on the host, checked on the virtual face only.
#define EXPECT_HOST_SIDE_EQ(actual, expected) \
    do {                                      \
        if (!::kavrel::test::usbfs_face()) {  \
            EXPECT_EQ(actual, expected);      \
        }                                     \
    } while (0)
