/* An outside program built against an installed KAVREL72 stack through
 * pkg-config: lists the boards, then captures from a virtual board whose
 * source is a ramp and checks every sample. Built for a hardware-only
 * install (KAVREL_CONSUMER_HARDWARE_ONLY) it lists the boards, of which
 * this machine has none. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <kavrel/brdctl.h>
#ifndef KAVREL_CONSUMER_HARDWARE_ONLY
#include <kavrel/emu.h>
#endif

#define SAMPLES 32768u /* one capture block: the board captures whole blocks */
#define SERIAL "OUTSIDE1"

/* Returns 1 so that main can report the step and leave with a failing exit code in one statement. */
static int fail(const char *step, int32_t status) {
    fprintf(stderr, "consumer_c: %s: status %d\n", step, (int)status);
    return 1;
}

int main(void) {
#ifdef KAVREL_CONSUMER_HARDWARE_ONLY
    const int32_t expected = 0;
#else
    const int32_t expected = 1;
    const int board = kavrel_emu_plug(SERIAL, 1);
    /* There is no library status to show for a failed plug, so -1 fills its place in the message. */
    if (board < 0 || kavrel_emu_set_source(board, "ramp") != 0) return fail("plug", -1);
#endif

    int32_t count = 0, length = 0;
    char serials[226] = {0};
    int32_t s = KAVREL72BrdCtrl_Get_KAVREL72_EVM(&count, serials, &length);
    printf("boards: %d (%s)\n", (int)count, serials);
    /* The hardware-only program ends here, judged by the count alone. The status is looked at only
       when a board is expected. */
    if (expected == 0) return count == 0 ? 0 : fail("list: a board on a machine without one", count);
    if (s != KAVREL_OK) return fail("list", s);
    if (count != 1 || strstr(serials, SERIAL) == NULL) return fail("list: the virtual board is missing", -1);

    int32_t fx3_devices = 0;
    if ((s = KAVREL72BrdCtrl_InitKAVREL72_EVM(SERIAL, NULL, &fx3_devices)) != KAVREL_OK) return fail("connect", s);
    /* Names and values are newline-separated lists matched by position: one channel, channel
       pattern 1, 16 bits. */
    char names[] = "Number of channels\nChannel Pattern\nNumber of Bits";
    char values[] = "1\n1\n16";
    if ((s = KAVREL72BrdCtrl_Initialize_ADC_Session(names, values)) != KAVREL_OK) return fail("session", s);
    const double rate = 1e8;
    if ((s = KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&rate)) != KAVREL_OK) return fail("configure", s);
    /* The session must be set up and configured by now, and the capture is started before the
       trigger is given. */
    if ((s = KAVREL72BrdCtrl_Start_ADC_to_DDR(SAMPLES, NULL, 2, 0)) != KAVREL_OK) return fail("start", s);
    if ((s = KAVREL72BrdCtrl_Write_Config2(132, NULL)) != KAVREL_OK) return fail("trigger", s);

    uint16_t *buffer = calloc(SAMPLES, sizeof *buffer);
    if (buffer == NULL) return fail("memory", -1);
    const int32_t pattern[] = {1};
    /* Starting at 1 makes the loop below run at least once. The counters live outside it, so
       successive calls work on the same variables. */
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    while (more == 1) {
        /* Each call may deliver only part of the capture; the loop goes on until the call sets
           more to something other than 1. */
        s = KAVREL72BrdCtrl_Read_DDR_to_Memory("ADC Temp.bin", NULL, NULL, NULL, pattern, 1, NULL, NULL, 0,
                                               1000, &kept, &total, &legacy, &zero, &more, 0, buffer,
                                               (int32_t)SAMPLES);
        if (s != KAVREL_OK) return fail("readback", s);
    }
    /* The loop can end without an error and still have too few samples. Checking the total first
       keeps a short capture from being reported as a wrong sample in the zero-filled rest. */
    if (total != SAMPLES) return fail("readback: sample count", (int32_t)total);
    /* The ramp starts at 0 and the last index, 32767, fits in 16 bits, so the cast loses nothing
       and no wrap has to be allowed for. */
    for (uint32_t i = 0; i < SAMPLES; ++i)
        if (buffer[i] != (uint16_t)i) {
            fprintf(stderr, "consumer_c: sample %u is %u, not %u\n", i, buffer[i], i);
            return 1;
        }
    free(buffer);
    KAVREL72BrdCtrl_Close_Session();
    printf("captured %u ramp samples\n", SAMPLES);
    return 0;
}
