// A model is one piece of the virtual board (FX3 firmware, capture engine,
// playback engine, ...). Each registers a factory; every plugged board gets
// one instance of each model that applies to its revision.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace kavrel::emu {

class Board;

class Model {
public:
    virtual ~Model() = default;

    // FPGA bus hooks, whichever transport carries the access (FX3 vendor
    // requests, the SPI bridge). A window claims a whole transfer: the
    // register file is then not touched.
    virtual bool window_write(uint32_t /*address*/, std::span<const uint8_t> /*data*/) { return false; }
    virtual bool window_read(uint32_t /*address*/, std::span<uint8_t> /*out*/) { return false; }
    // After a register of the register file took a new value.
    virtual void register_written(uint32_t /*address*/, uint32_t /*value*/) {}
    // Before a register is answered; the model may update it (status bits).
    virtual void register_reading(uint32_t /*address*/) {}
};

// Returns nullptr when the model does not apply to the board (its revision).
using ModelFactory = std::unique_ptr<Model> (*)(Board&);

// Lower order is built first and asked first for windows.
bool register_model(int order, ModelFactory factory);

struct ModelEntry {
    int order;
    ModelFactory factory;
};
std::span<const ModelEntry> registered_models();

}  // namespace kavrel::emu

#define KAVREL_EMU_CONCAT_(a, b) a##b
#define KAVREL_EMU_CONCAT(a, b) KAVREL_EMU_CONCAT_(a, b)
// Registers a model factory from the model's own source file.
#define KAVREL_EMU_MODEL(order, factory) \
    [[maybe_unused]] static const bool KAVREL_EMU_CONCAT(kavrel_emu_model_, __LINE__) = \
        ::kavrel::emu::register_model(order, factory)
