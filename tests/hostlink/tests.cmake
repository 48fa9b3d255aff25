kavrel_test(hostlink_devices_test SOURCES hostlink/devices_test.cpp LIBS hostlink kavrel_emu)
kavrel_test(hostlink_no_listing_test SOURCES hostlink/no_listing_test.cpp LIBS hostlink kavrel_emu)
kavrel_test(hostlink_transfers_test SOURCES hostlink/transfers_test.cpp LIBS hostlink kavrel_emu)
kavrel_test(hostlink_download_test SOURCES hostlink/download_test.cpp support/temp_file.cpp LIBS hostlink kavrel_emu)
kavrel_test(hostlink_ram_download_test
  SOURCES hostlink/ram_download_test.cpp support/temp_file.cpp ${KAVREL_SOURCE_DIR}/hostlink/fx3_image.cpp
  LIBS hostlink kavrel_emu)
kavrel_test(hostlink_endpoints_test
  SOURCES hostlink/endpoints_test.cpp ${KAVREL_SOURCE_DIR}/hostlink/endpoints.cpp LIBS kavrel_usb)
kavrel_test(hostlink_overlapped_transfers_test SOURCES hostlink/overlapped_transfers_test.cpp LIBS hostlink kavrel_emu)
