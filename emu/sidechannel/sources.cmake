list(APPEND EMU_SOURCES sidechannel/api.cpp sidechannel/register_device.cpp sidechannel/side_channel.cpp)
