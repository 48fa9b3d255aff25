kavrel_test(usb_layer_test SOURCES platform/usb/usb_layer_test.cpp LIBS kavrel_usb kavrel_emu)
kavrel_test(usb_large_control_test SOURCES platform/usb/large_control_test.cpp LIBS kavrel_usb kavrel_emu)
