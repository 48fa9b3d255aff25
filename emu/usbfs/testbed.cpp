#include "emu/usbfs/testbed.h"

#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emu/core/registry.h"
#include "emu/usbfs/functions.h"
#include "emu/usbfs/usbfs_device.h"

namespace kavrel::emu::usbfs {

namespace {

// One device node of the testbed. Nodes are never forgotten: umockdev keeps
// calling a node's handler for descriptors a host still holds open.
struct Node {
    std::string devnode;   // /dev/bus/usb/BBB/DDD
    std::string syspath;   // /sys/devices/B-D
    std::string record;    // the device as umockdev_testbed_add_from_string takes it
    std::unique_ptr<UsbfsDevice> device;
    bool added = false;
    bool removed = false;
};

struct Published {
    LinkCounters counters;
    LinkFaults faults;
    Fx3Shape shape;
    Node* fx3 = nullptr;
    Node* ftdi = nullptr;
};

struct Face {
    UMockdevTestbed* testbed = nullptr;
    std::vector<std::unique_ptr<Node>> nodes;
    std::map<int, Published> boards;
    int next_number = 0;
};

// Never destroyed: umockdev's worker may still call in while the process exits.
Face& face() {
    static Face& f = *new Face;
    return f;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

gboolean on_ioctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* node = static_cast<Node*>(data);
    bool left = false;
    {
        const auto lock = lock_boards();
        // A node that left still gives back what was in flight (the device knows it is gone).
        node->device->handle(client);
        left = !node->removed && !node->device->function().present();
    }
    // A cable pulled by an injected fault: the board's devices leave the bus.
    if (left) sync_testbed();
    return TRUE;
}

void on_vanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto* node = static_cast<Node*>(data);
    const auto lock = lock_boards();
    if (node->device) node->device->vanished(client);
}

// Makes a node for `function` with the next free bus address.
Node* make_node(std::unique_ptr<UsbFunction> function, LinkCounters& counters, LinkFaults* faults) {
    Face& f = face();
    const int k = f.next_number++;
    const int bus = 1 + k / 120;
    const int address = 2 + k % 120;
    auto node = std::make_unique<Node>();
    char devnode[32], sysname[16];
    std::snprintf(devnode, sizeof devnode, "/dev/bus/usb/%03d/%03d", bus, address);
    std::snprintf(sysname, sizeof sysname, "%d-%d", bus, address);
    node->devnode = devnode;
    node->syspath = std::string("/sys/devices/") + sysname;
    // Every sysfs value ends in a newline, as the kernel writes them.
    node->record = std::string("P: /devices/") + sysname + "\nN: " + (devnode + 5) +
                   "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=" + devnode +
                   "\nE: BUSNUM=" + std::string(devnode + 13, 3) + "\nE: DEVNUM=" + std::string(devnode + 17, 3) +
                   "\nA: busnum=" + std::to_string(bus) + "\\n\nA: devnum=" + std::to_string(address) +
                   "\\n\nA: bConfigurationValue=1\\n\nA: speed=" + function->speed() +
                   "\\n\nH: descriptors=" + hex(function->descriptors()) + "\n";
    node->device = std::make_unique<UsbfsDevice>(std::move(function), counters, faults);
    f.nodes.push_back(std::move(node));
    return f.nodes.back().get();
}

void withdraw(Node*& node) {
    if (!node) return;
    node->device->gone();
    node->removed = true;
    node = nullptr;
}

void publish_fx3(int id, Published& p) {
    withdraw(p.fx3);
    p.fx3 = make_node(make_fx3_function(id, p.shape), p.counters, &p.faults);
}

// The FX3's shape: changing it makes the device enumerate again.
void bind_shape_setting(Board& board, const char* name, bool Fx3Shape::*field) {
    const int id = board.id;
    board.settings.bind(
        name, [id, field] { return int64_t{face().boards[id].shape.*field}; },
        [id, field](int64_t v) {
            if (v != 0 && v != 1) return false;
            Published& p = face().boards[id];
            p.shape.*field = v != 0;
            publish_fx3(id, p);
            return true;
        });
}

void on_plugged(Board& board) {
    Published& p = face().boards[board.id];
    const LinkCounters& c = p.counters;
    board.settings.bind_read_only("usbfs_urbs", [&c] { return c.urbs; });
    board.settings.bind_read_only("usbfs_max_in_flight", [&c] { return c.max_in_flight; });
    board.settings.bind_read_only("usbfs_bulk_urbs", [&c] { return c.bulk_urbs; });
    board.settings.bind_read_only("usbfs_bulk_bytes", [&c] { return c.bulk_bytes; });
    if (board.revision == kRevisionD) {
        bind_shape_setting(board, "usbfs_usb2", &Fx3Shape::usb2);
        bind_shape_setting(board, "usbfs_no_bulk_in", &Fx3Shape::no_bulk_in);
        board.settings.bind("usbfs_unanswered_requests", &p.faults.unanswered_requests, 0);
        publish_fx3(board.id, p);
    }
    p.ftdi = make_node(make_ft4232h_function(board.id), p.counters, nullptr);
}

void on_leaving(int id) {
    auto it = face().boards.find(id);
    if (it == face().boards.end()) return;
    withdraw(it->second.fx3);
    withdraw(it->second.ftdi);
}

const bool g_active = [] {
    const char* on = std::getenv("KAVREL_EMU_USBFS");
    if (!on || std::strcmp(on, "1") != 0) return false;
    face().testbed = umockdev_testbed_new();
    if (!face().testbed) return false;
    observe_plugs({on_plugged, on_leaving, sync_testbed});
    return true;
}();

// The testbed's node is an empty file, which mmap would map as memory that
// cannot be touched; the kernel's usbfs mmap is not emulated, so the node
// becomes a FIFO, where mmap fails and libusb_dev_mem_alloc falls back.
void make_unmappable(const std::string& devnode) {
    gchar* root = umockdev_testbed_get_root_dir(face().testbed);
    const std::string path = std::string(root) + devnode;
    g_free(root);
    if (::unlink(path.c_str()) == 0) ::mkfifo(path.c_str(), 0666);
}

// A host's libudev monitor queues at most ten uevents (the kernel's
// max_dgram_qlen for local datagrams), and umockdev aborts the process when a
// send finds that queue full. In a burst of plugs the uevents are spaced, so
// that libusb's event thread, which takes them one at a time, keeps up even
// on a loaded machine; a lone plug or unplug goes at once.
void pace_uevent() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kBurstGap = std::chrono::milliseconds(2);
    constexpr int kFreeInBurst = 4;
    constexpr int kPauseEvery = 8;
    static Clock::time_point last;
    static int burst = 0;
    burst = Clock::now() - last < kBurstGap ? burst + 1 : 0;
    if (burst >= kFreeInBurst)
        std::this_thread::sleep_for(std::chrono::milliseconds(burst % kPauseEvery == 0 ? 10 : 1));
    last = Clock::now();
}

void send_uevent(const Node& n, const char* action) {
    pace_uevent();
    umockdev_testbed_uevent(face().testbed, n.syspath.c_str(), action);
}

}  // namespace

bool active() { return g_active; }

// Brings the testbed in line with the nodes: new ones appear (handler first,
// so the device can be opened the moment its uevent arrives), gone ones leave.
void sync_testbed() {
    Face& f = face();
    std::vector<Node*> add, remove;
    {
        const auto lock = lock_boards();
        for (auto& [id, p] : f.boards)
            if (Board* b = find(id); !b || !b->present) {
                withdraw(p.fx3);
                withdraw(p.ftdi);
            }
        for (auto& n : f.nodes) {
            if (!n->added && !n->removed) add.push_back(n.get());
            if (n->added && n->removed) remove.push_back(n.get());
        }
        for (Node* n : add) n->added = true;
        for (Node* n : remove) n->added = false;
    }
    for (Node* n : remove) {
        send_uevent(*n, "remove");
        umockdev_testbed_remove_device(f.testbed, n->syspath.c_str());
    }
    for (Node* n : add) {
        UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
        g_signal_connect_after(handler, "handle-ioctl", G_CALLBACK(on_ioctl), n);
        g_signal_connect(handler, "client-vanished", G_CALLBACK(on_vanished), n);
        umockdev_testbed_attach_ioctl(f.testbed, n->devnode.c_str(), handler, nullptr);
        umockdev_testbed_add_from_string(f.testbed, n->record.c_str(), nullptr);
        make_unmappable(n->devnode);
        send_uevent(*n, "add");
    }
}

}  // namespace kavrel::emu::usbfs
