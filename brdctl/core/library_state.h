// Library-wide state: every room keeps its own, one copy per loaded library,
// made at first use; reset_library() returns every copy made so far to its
// state at load. The storage is zero bytes at load (.bss), so megabytes of
// work buffers take no room in the library's image.
#pragma once

#include <algorithm>
#include <memory>
#include <new>

namespace kavrel::brdctl {

// Registers a function that returns one state to its state at load.
void on_library_reset(void (*reset)());

// Back to the state at load: every room's state as at first use, board 0
// current. For tests, which run many library lifetimes in one process.
void reset_library();

namespace detail {

// Default-initialises State in zeroed storage: fields without their own
// initialiser keep the zero bytes, as a static object's would.
template <class State>
State* construct_state(unsigned char* storage) {
    std::fill_n(storage, sizeof(State), static_cast<unsigned char>(0));
    return ::new (static_cast<void*>(storage)) State;
}

}  // namespace detail

// The library's one State; a room's accessor is `return library_state<RoomState>();`.
template <class State>
State& library_state() {
    alignas(State) static unsigned char storage[sizeof(State)];
    static State* const state = [] {
        on_library_reset([] {
            std::destroy_at(std::launder(reinterpret_cast<State*>(storage)));
            detail::construct_state<State>(storage);
        });
        return ::new (static_cast<void*>(storage)) State;  // the storage is still all zeros
    }();
    return *state;
}

}  // namespace kavrel::brdctl
