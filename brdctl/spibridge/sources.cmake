# The SPI-to-bus bridge: its protocol layers, one transaction over a
# transport, the bit-bang transport and the byte-access exports serve both
# builds; the earlier board adds its serial-engine transport, the port modes
# it switches between and the transaction that picks one.
list(APPEND BRDCTL_SHARED_SOURCES
  spibridge/protocol.cpp spibridge/transaction.cpp spibridge/bitbang_transport.cpp spibridge/byte_access.cpp
  spibridge/exports.cpp)
list(APPEND BRDCTL_EARLY_SOURCES spibridge/mpsse_transport.cpp spibridge/bus_transaction.cpp)
