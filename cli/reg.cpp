// kavrel reg read ADDR [COUNT] | reg write ADDR VALUE: FPGA registers, over
// the FX3 (revision D) or through the SPI bridge's bus (earlier board).
#include <cstdio>

#include "cli/commands.h"
#include "cli/numbers.h"

namespace kavrel::cli {

namespace {

// Registers lie this many bytes apart, and it is also the widest single write.
constexpr uint32_t kRegisterBytes = 4;
constexpr uint32_t kMaxCount = 65536;
// The earlier board's register file sits in the bridge's bus at this base.
constexpr uint32_t kBusRegisterBase = 0x40000000;
constexpr char kBridgePort[] = "KAVREL72 A";
constexpr uint8_t kBridgeOutputs = 0xFB;  // every pin but data from the board
constexpr uint32_t kBridgeBaud = 3000000;
constexpr int32_t kBridgeSelect = 0;

// address and value have no default because the parser requires them wherever they are used.
struct RegOptions {
    std::string address, count = "1", value, bytes = "4";
};

// Reads one register by the library's direct call where there is one, and otherwise over the
// bridge's bus.
uint32_t read_one(const tool::BoardLibrary& lib, uint32_t address) {
    uint32_t value = 0;
    // Whether the pointer is set selects the path; the board's revision is not asked for here.
    if (lib.read_register) {
        Context::check(lib.read_register(address, &value, kRegisterBytes), "register read");
        return value;
    }
    uint8_t bytes[kRegisterBytes] = {};
    // The bus address is the register address plus the base: 0x420004 is read at 0x40420004.
    Context::check(lib.bus_read(kBridgePort, kBridgeOutputs, kBridgeBaud, kBusRegisterBase + address, bytes,
                                kRegisterBytes, kBridgeSelect),
                   "register read through the SPI bridge");
    // The bus delivers the most significant byte first, so the bytes 12 34 56 78 build up to
    // 0x12345678.
    for (uint8_t b : bytes) value = value << 8 | b;
    return value;
}

// count is the number of bytes to write and must be 1 to 4, since the local buffer holds four;
// run_write checks this before calling.
void write_one(const tool::BoardLibrary& lib, uint32_t address, uint32_t value, uint32_t count) {
    if (lib.write_register) {
        Context::check(lib.write_register(address, value, static_cast<int32_t>(count)), "register write");
        return;
    }
    // The bus takes the register's most significant bytes first.
    uint8_t bytes[kRegisterBytes] = {};
    // Takes the low count bytes of value, highest first. For 0x0102 and a count of 2 the shifts
    // are 8 and 0, giving 01 then 02; the bytes left over stay zero and are not sent.
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (count - 1 - i)));
    Context::check(lib.bus_write(kBridgePort, kBridgeOutputs, kBridgeBaud, kBusRegisterBase + address, bytes, count,
                                 kBridgeSelect),
                   "register write through the SPI bridge");
}

void run_read(Context& context, const RegOptions& o) {
    const uint32_t address = parse_u32(o.address, "ADDR");
    const auto count = static_cast<uint32_t>(parse_count(o.count, "COUNT", kMaxCount));
    // Zero must be refused before the range test below, where count - 1 would wrap around.
    if (count == 0) throw UsageError("COUNT must be at least 1");
    if (address % kRegisterBytes != 0) throw UsageError("ADDR must be a multiple of 4");
    // The sum is made in 64 bits so that it cannot wrap. From 0xFFFFFFFC one register passes,
    // while two reach 0x100000000 and are refused.
    if (uint64_t{address} + uint64_t{count - 1} * kRegisterBytes > UINT32_MAX)
        throw UsageError("the registers run past address 0xFFFFFFFC");
    const tool::BoardLibrary& lib = context.library();
    std::vector<uint32_t> values;
    {
        const auto quiet = context.library_output();
        // All values are collected before any text is made, so the output is formed after the
        // library calls are over.
        for (uint32_t i = 0; i < count; ++i) values.push_back(read_one(lib, address + i * kRegisterBytes));
    }
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        // A line takes 23 characters with its line end, so the buffer has room to spare.
        char line[48];
        std::snprintf(line, sizeof line, "0x%08X: 0x%08X\n", address + i * kRegisterBytes, values[i]);
        text += line;
    }
    context.result({{"address", address}, {"values", values}}, text);
}

void run_write(Context& context, const RegOptions& o) {
    const uint32_t address = parse_u32(o.address, "ADDR");
    const uint32_t value = parse_u32(o.value, "VALUE");
    const auto bytes = static_cast<uint32_t>(parse_count(o.bytes, "--bytes", kRegisterBytes));
    if (bytes == 0) throw UsageError("--bytes must be 1 to 4");
    // The width is tested first because shifting a 32-bit value by 32 is undefined. With --bytes 1
    // the value 0x1FF leaves 1 after the shift and is refused, while 0xFF leaves 0 and passes.
    if (bytes < kRegisterBytes && value >> (8 * bytes) != 0)
        throw UsageError("VALUE does not fit " + std::to_string(bytes) + " bytes");
    const tool::BoardLibrary& lib = context.library();
    {
        const auto quiet = context.library_output();
        // The value goes out in a single call and is not read back, so the report shows what was
        // sent.
        write_one(lib, address, value, bytes);
    }
    char text[64];
    std::snprintf(text, sizeof text, "0x%08X <- 0x%X (%u bytes)\n", address, value, bytes);
    context.result({{"address", address}, {"value", value}, {"bytes", bytes}}, text);
}

}  // namespace

void add_reg_command(CLI::App& app, Context& context, Action& action) {
    CLI::App* reg = app.add_subcommand("reg", "read or write FPGA registers");
    // Exactly one of read and write must be given; reg alone is an error.
    reg->require_subcommand(1, 1);
    reg->footer(example("  kavrel reg read 0x2000014\n  kavrel reg read 0x420000 2 --json\n"
                        "  kavrel reg write 0x420004 0x8"));
    // Both subcommands share one set of options. They can both bind address because only one of
    // them is accepted per run.
    auto o = std::make_shared<RegOptions>();
    CLI::App* read = reg->add_subcommand("read", "read COUNT registers from ADDR on (4 bytes apart)");
    read->add_option("ADDR", o->address, "register address (0x hex or decimal)")->required();
    read->add_option("COUNT", o->count, "number of registers (default 1)");
    read->footer(example("  kavrel reg read 0x2000010 2"));
    // Picks run_read as the action; the write callback does the same with run_write, so the
    // subcommand given decides what is stored.
    read->callback([&context, &action, o] { action = [&context, o] { run_read(context, *o); }; });
    CLI::App* write = reg->add_subcommand("write", "write VALUE to the register at ADDR");
    write->add_option("ADDR", o->address, "register address")->required();
    write->add_option("VALUE", o->value, "value (0x hex or decimal)")->required();
    write->add_option("--bytes", o->bytes, "bytes to write, most significant first (1 to 4, default 4)")->type_name("N");
    write->footer(example("  kavrel reg write 0x420004 0x8"));
    write->callback([&context, &action, o] { action = [&context, o] { run_write(context, *o); }; });
}

}  // namespace kavrel::cli
