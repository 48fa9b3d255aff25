/*
 * Serves reads and writes of a 32-bit address space in which mapped regions sit over sparse memory
 * pages. Both go through split, which cuts an access into runs and hands each to a callback; the
 * callback calls the region, or uses the page map where no region lies. split relies on map
 * keeping the mappings sorted and free of overlaps.
 */
#include "emu/spibridge/bus.h"

#include <algorithm>

namespace kavrel::emu {

namespace {
constexpr uint64_t kAddressSpace = uint64_t{1} << 32;
}  // namespace

bool Bus::map(uint32_t base, uint32_t size, BusRegion& region) {
    // 64 bits let a region end exactly at the top: F0000000 plus 10000000 gives 100000000, where
    // 32 bits would wrap to 0.
    const uint64_t end = uint64_t{base} + size;
    if (size == 0 || end > kAddressSpace) return false;
    for (const Mapping& m : mappings_)
        if (base < m.end && m.base < end) return false;
    const auto at = std::upper_bound(mappings_.begin(), mappings_.end(), uint64_t{base},
                                     [](uint64_t b, const Mapping& m) { return b < m.base; });
    mappings_.insert(at, Mapping{base, end, &region});
    return true;
}

template <class Piece>
void Bus::split(uint32_t address, size_t length, Piece&& piece) const {
    uint64_t at = address;
    for (size_t done = 0; done < length;) {
        const uint64_t left = length - done;
        // The region holding `at`, or the next one above it.
        const auto next =
            std::find_if(mappings_.begin(), mappings_.end(), [&](const Mapping& m) { return at < m.end; });
        uint64_t n = 0;
        BusRegion* region = nullptr;
        if (next != mappings_.end() && at >= next->base) {
            n = std::min(left, next->end - at);
            region = next->region;
        } else {
            const uint64_t limit = next != mappings_.end() ? next->base : kAddressSpace;
            // Without regions, 4 bytes at 0FFE become 2 at the end of page 0 and 2 at the start of
            // page 1.
            n = std::min({left, limit - at, kPageBytes - at % kPageBytes});
        }
        piece(static_cast<uint32_t>(at), done, static_cast<size_t>(n), region,
              region ? static_cast<uint32_t>(at - next->base) : 0);
        done += static_cast<size_t>(n);
        at = (at + n) % kAddressSpace;
    }
}

void Bus::read(uint32_t address, std::span<uint8_t> out) {
    split(address, out.size(), [&](uint32_t a, size_t pos, size_t n, BusRegion* region, uint32_t offset) {
        const auto part = out.subspan(pos, n);
        if (region) {
            region->read(offset, part);
            return;
        }
        const auto page = pages_.find(a / kPageBytes);
        // Reading an unwritten page does not create it.
        if (page == pages_.end()) std::fill(part.begin(), part.end(), uint8_t{0});
        else std::copy_n(page->second.begin() + a % kPageBytes, n, part.begin());
    });
}

void Bus::write(uint32_t address, std::span<const uint8_t> data) {
    split(address, data.size(), [&](uint32_t a, size_t pos, size_t n, BusRegion* region, uint32_t offset) {
        const auto part = data.subspan(pos, n);
        if (region) {
            region->write(offset, part);
            return;
        }
        // A new page starts zero-filled, so the bytes around a partial write still read 0.
        Page& page = pages_.try_emplace(a / kPageBytes).first->second;
        std::copy(part.begin(), part.end(), page.begin() + a % kPageBytes);
    });
}

}  // namespace kavrel::emu
