#include "brdctl/clock/reconfiguration_controller.h"

#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t controller_write(const ControllerGroup& group, uint32_t logical_channel, uint32_t offset, uint32_t value,
                         OnFailure on_failure) {
    const RegisterValue writes[] = {{group.channel, logical_channel},
                                    {group.offset, offset},
                                    {group.data, value},
                                    {group.command, kControllerWrite}};
    int32_t status = KAVREL_OK;
    for (const RegisterValue& w : writes) {
        status = write_register(w.address, w.value);
        if (status != KAVREL_OK && on_failure == OnFailure::stop) return status;
    }
    return status;
}

int32_t write_analog_setting(uint32_t logical_channel, uint32_t parameter_offset, uint32_t value,
                             OnFailure on_failure) {
    return controller_write(kAnalogGroup, logical_channel, parameter_offset, value, on_failure);
}

}  // namespace kavrel::brdctl
