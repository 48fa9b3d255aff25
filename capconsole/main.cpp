// Until the console capture run is built: a short run against a virtual
// board that lists it, opens it, loads an FPGA image and uses its registers.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/hostlink.h"

int main() {
    const int board = kavrel_emu_plug("RE10RARa", 1);
    kavrel_emu_set(board, "family", 3);
    kavrel_emu_set(board, "firmware_version", 0x21);

    int32_t count = 0;
    char serials[64] = {}, ids[64] = {};
    int32_t status = Get_Device_List(&count, serials, ids);
    std::printf("Get_Device_List = %d, devices = %d, serials \"%s\", ids \"%s\"\n", status, count, serials, ids);
    if (status != 0 || (status = Initialize_FX3(0)) != 0) return EXIT_FAILURE;

    const char* image_path = "kavrel_demo_image.rbf";
    std::vector<unsigned char> image(200000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 7);
    if (std::FILE* f = std::fopen(image_path, "wb")) {
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    status = KAVREL72BrdCtrl_Load_Firmware(image_path);
    std::remove(image_path);
    int64_t configured = 0;
    kavrel_emu_get(board, "fpga_configured", &configured);
    std::printf("KAVREL72BrdCtrl_Load_Firmware = %d, FPGA configured = %lld\n", status, (long long)configured);

    uint32_t value = 0;
    KAVREL72BrdCtrl_Write_Register(0x420010, 0x12345678, 4);
    KAVREL72BrdCtrl_Read_Register(0x420010, &value, 4);
    std::printf("register 0x420010 = 0x%08X\n", value);
    KAVREL72BrdCtrl_Read_Register(0x02000010, &value, 4);
    std::printf("firmware identification = 0x%08X (family %u, version 0x%02X)\n", value, value & 0xF,
                (value >> 4) & 0xFF);
    Close_FX3();
    return status == KAVREL_FIRMWARE_LOADED ? EXIT_SUCCESS : EXIT_FAILURE;
}
