kavrel_test(usb_layer_test SOURCES platform/usb/usb_layer_test.cpp LIBS kavrel_usb kavrel_emu)
