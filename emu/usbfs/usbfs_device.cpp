/*
 * Answers the usbfs ioctls of one device node. A submitted URB is only checked and queued; the
 * transfer itself runs when the host reaps, which is when the UsbFunction is asked for its answer.
 * The queue keeps submission order, and an URB is ready to hand back once its result is set,
 * whether by a transfer, a discard, a reset or the device leaving. The memory count is shared by
 * all nodes without a lock of its own, so calls into any node must be serialized by the caller.
 */
#include "emu/usbfs/usbfs_device.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kavrel::emu::usbfs {

namespace {

// The kernel's default limit on URB buffer memory in flight (usbfs_memory_mb).
constexpr size_t kMemoryLimit = size_t{16} << 20;
// Raised by submit and lowered by finish or the destructor, so each queued URB is counted exactly
// once.
size_t g_memory_in_flight = 0;  // all nodes: the kernel counts per system

constexpr uint8_t kGetDescriptor = 0x06;
constexpr uint8_t kGetStatus = 0x00;
constexpr uint8_t kTypeDevice = 1;
constexpr uint8_t kTypeConfiguration = 2;
constexpr uint8_t kTypeString = 3;

// Follows the pointer held in `arg` to `size` bytes of client memory. The result points into *out,
// so the caller keeps that reference while using it and drops it afterwards; both are null on
// failure.
template <class T>
T* resolve(UMockdevIoctlData* arg, size_t size, UMockdevIoctlData** out) {
    *out = umockdev_ioctl_data_resolve(arg, 0, size, nullptr);
    return *out ? reinterpret_cast<T*>((*out)->data) : nullptr;
}

// A reply longer than the host's buffer is cut, not refused: an 18-byte device descriptor read
// into 8 bytes returns the first 8.
Completion copy_reply(std::span<const uint8_t> reply, std::span<uint8_t> data) {
    const size_t n = std::min(reply.size(), data.size());
    std::copy_n(reply.begin(), n, data.begin());
    return {0, n};
}

}  // namespace

UsbfsDevice::UsbfsDevice(std::unique_ptr<UsbFunction> function, LinkCounters& counters, LinkFaults* faults)
    : function_(std::move(function)), counters_(counters), faults_(faults) {}

UsbfsDevice::~UsbfsDevice() {
    // Each URB still queued owns two references, its header and its buffer, besides its share of
    // the memory count.
    for (Urb& u : urbs_) {
        g_memory_in_flight -= u.length;
        g_object_unref(u.buffer);
        g_object_unref(u.urb);
    }
}

// As the kernel does when a device leaves: URBs in flight come back with
// -ESHUTDOWN (libusb then ends their transfers at once), every other ioctl
// fails with ENODEV.
void UsbfsDevice::gone() {
    gone_ = true;
    // Results already set are kept, so a transfer that finished before the device left is still
    // reported as it ended.
    for (Urb& u : urbs_)
        if (!u.result) u.result = Completion{-ESHUTDOWN, 0};
    claimed_.clear();
}

bool UsbfsDevice::has_endpoint(uint8_t address) const { return interface_of(address) >= 0; }

// The interface an endpoint belongs to, from the configuration descriptor.
int UsbfsDevice::interface_of(uint8_t endpoint) const {
    const auto d = function_->descriptors();
    int interface = -1;
    // Starts behind the device descriptor and steps by each descriptor's own length byte; a length
    // below 2 stops the walk, which could otherwise stay in place. For the FX3 the configuration
    // is at 18, the interface at 27 and its first endpoint at 36. Other types, such as SuperSpeed
    // companions, are stepped over.
    for (size_t at = d.empty() ? 0 : d[0]; at + 2 < d.size() && d[at] >= 2; at += d[at]) {
        if (d[at + 1] == 4) interface = d[at + 2];
        if (d[at + 1] == 5 && d[at + 2] == endpoint) return interface;
    }
    return -1;
}

int UsbfsDevice::claim(UMockdevIoctlClient* client, int interface, bool disconnect) {
    const auto d = function_->descriptors();
    const int interfaces = d.size() > 22 ? d[18 + 4] : 0;  // bNumInterfaces
    // libusb tells a missing interface by these two errors.
    if (interface < 0 || interface >= interfaces) return disconnect ? -EINVAL : -ENOENT;
    // Claiming again by the holder succeeds without asking the function a second time, which
    // submit relies on when it claims for every bulk URB.
    if (auto it = claimed_.find(interface); it != claimed_.end()) return it->second == client ? 0 : -EBUSY;
    if (!function_->claim(interface)) return -EBUSY;
    claimed_[interface] = client;
    return 0;
}

int UsbfsDevice::release(UMockdevIoctlClient* client, int interface) {
    auto it = claimed_.find(interface);
    if (it == claimed_.end() || it->second != client) return -EINVAL;
    claimed_.erase(it);
    function_->release(interface);
    return 0;
}

void UsbfsDevice::vanished(UMockdevIoctlClient* client) {
    for (auto it = urbs_.begin(); it != urbs_.end();) {
        if (it->client != client) {
            ++it;
            continue;
        }
        // finish reads the result, so one must be set even though this client will never reap it.
        it->result = Completion{-ENODEV, 0};
        finish(it);
        g_object_unref(it->buffer);
        g_object_unref(it->urb);
        it = urbs_.erase(it);
    }
    for (auto it = claimed_.begin(); it != claimed_.end();) {
        if (it->second == client) {
            if (!gone_) function_->release(it->first);
            it = claimed_.erase(it);
        } else {
            ++it;
        }
    }
}

int UsbfsDevice::submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    UMockdevIoctlData* urb_data = nullptr;
    auto* urb = resolve<usbdevfs_urb>(arg, sizeof(usbdevfs_urb), &urb_data);
    if (!urb) return -EFAULT;
    int r = 0;
    const bool control = urb->type == USBDEVFS_URB_TYPE_CONTROL;
    // A negative length would turn into a huge size_t; as 0 it fails the 8-byte check for control
    // and is an empty transfer for bulk.
    const size_t length = urb->buffer_length < 0 ? 0 : static_cast<size_t>(urb->buffer_length);
    // The first failing check decides the errno. The endpoint is looked up before the claim, so an
    // unknown one gives ENOENT and not EBUSY. A bulk URB on an unclaimed interface claims it for
    // this client. The memory limit is inclusive: sixteen URBs of 1 MiB fit, a seventeenth gets
    // ENOMEM.
    if (!control && urb->type != USBDEVFS_URB_TYPE_BULK) r = -EINVAL;
    else if (control && (urb->endpoint & 0x7F) != 0) r = -ENOENT;
    else if (control && length < 8) r = -EINVAL;
    else if (!control && !has_endpoint(urb->endpoint)) r = -ENOENT;
    else if (!control && claim(client, interface_of(urb->endpoint), false) != 0) r = -EBUSY;
    else if (g_memory_in_flight + length > kMemoryLimit) r = -ENOMEM;
    UMockdevIoctlData* buffer = nullptr;
    if (r == 0) {
        buffer = umockdev_ioctl_data_resolve(urb_data, offsetof(usbdevfs_urb, buffer), length, nullptr);
        if (!buffer) r = -EFAULT;
    }
    if (r != 0) {
        g_object_unref(urb_data);
        return r;
    }
    // From here the queue entry owns both references, until reap, vanished or the destructor gives
    // them up.
    Urb u;
    u.client = client;
    u.urb = urb_data;
    u.buffer = buffer;
    u.type = urb->type;
    u.endpoint = urb->endpoint;
    u.flags = urb->flags;
    u.length = length;
    u.submitted = Clock::now();
    g_memory_in_flight += length;
    ++counters_.urbs;
    if (!control) {
        ++counters_.bulk_urbs;
        counters_.bulk_bytes += static_cast<int64_t>(length);
        // Only bulk URBs count as in flight, matching the decrement in finish; the maximum is a
        // high-water mark.
        counters_.max_in_flight = std::max(counters_.max_in_flight, ++counters_.in_flight);
    }
    urbs_.push_back(u);
    return 0;
}

Completion UsbfsDevice::standard_request(const Setup& setup, std::span<uint8_t> data) {
    if (setup.request == kGetStatus && setup.in()) {
        const uint8_t status[2] = {0, 0};
        return copy_reply(status, data);
    }
    if (setup.request != kGetDescriptor || !setup.in()) return {0, 0};  // configuration, features: accepted
    const uint8_t type = static_cast<uint8_t>(setup.value >> 8);
    const uint8_t index = static_cast<uint8_t>(setup.value);
    const auto d = function_->descriptors();
    // descriptors() is one run of bytes: the first 18 are the device descriptor, the rest the
    // configuration.
    if (type == kTypeDevice) return copy_reply(std::span(d).first(std::min<size_t>(18, d.size())), data);
    if (type == kTypeConfiguration && index == 0 && d.size() > 18) return copy_reply(std::span(d).subspan(18), data);
    if (type != kTypeString) return {-EPIPE, 0};
    std::vector<uint8_t> reply{4, kTypeString, 0x09, 0x04};  // language: English (US)
    if (index != 0) {
        const auto text = function_->string(index);
        if (!text) return {-EPIPE, 0};
        // Each character takes two bytes as UTF-16LE with a zero high byte, which suits ASCII
        // text: "Cypress" gives 2 + 2 * 7 = 16. The one-byte length has room for 126 characters.
        reply.assign({static_cast<uint8_t>(2 + 2 * text->size()), kTypeString});
        for (char c : *text) reply.insert(reply.end(), {static_cast<uint8_t>(c), 0});
    }
    return copy_reply(reply, data);
}

// Runs one attempt at the transfer. Leaving the result empty means still pending, and reap tries
// again on a later call.
void UsbfsDevice::try_complete(Urb& u) {
    auto* bytes = u.buffer->data;
    if (u.type == USBDEVFS_URB_TYPE_CONTROL) {
        const Setup s{bytes[0], bytes[1], static_cast<uint16_t>(bytes[2] | bytes[3] << 8),
                      static_cast<uint16_t>(bytes[4] | bytes[5] << 8), static_cast<uint16_t>(bytes[6] | bytes[7] << 8)};
        // The data stage follows the 8-byte setup packet; submit refused anything shorter, so the
        // subtraction cannot wrap. The smaller size wins: a 26-byte buffer with a requested length
        // of 64 leaves 18 bytes.
        std::span<uint8_t> data(bytes + 8, std::min<size_t>(s.length, u.length - 8));
        const bool standard = (s.request_type & 0x60) == 0;
        // Tested before the fault counter, so one URB uses up one injected fault however often it
        // is reaped for. It then ends only by discard, reset or the device leaving.
        if (u.unanswered) return;
        if (!standard && faults_ && faults_->unanswered_requests > 0) {
            --faults_->unanswered_requests;
            u.unanswered = true;
            return;
        }
        u.result = standard ? standard_request(s, data) : function_->control(s, data);
        // A device that leaves during the transfer ends it as the host controller does.
        if (u.result->status != 0 && !function_->present()) u.result->status = -ESHUTDOWN;
        return;
    }
    std::span<uint8_t> data(bytes, u.length);
    if ((u.endpoint & 0x80) == 0) {
        u.result = function_->bulk_out(u.endpoint, data);
        return;
    }
    // The function learns whether this URB was offered before, so that it can consult its model
    // once per transfer.
    const bool first = !u.tried;
    u.tried = true;
    u.result = function_->bulk_in(u.endpoint, data, u.submitted, first);
    if (!u.result || u.result->status != 0 || u.result->length >= u.length) return;
    // Without this flag a short read is a normal success.
    if ((u.flags & USBDEVFS_URB_SHORT_NOT_OK) == 0) return;
    // A short packet ends a split transfer: the rest of it is given back unused.
    u.result->status = -EREMOTEIO;
    bool after = false;
    // If the second of four 16 KiB pieces receives 100 bytes, it keeps that length with EREMOTEIO,
    // and the third and fourth end with ECONNRESET. The first URB on the endpoint without the
    // continuation flag begins another transfer and stops the loop.
    for (Urb& next : urbs_) {
        if (&next == &u) {
            after = true;
            continue;
        }
        if (!after || next.endpoint != u.endpoint) continue;
        if ((next.flags & USBDEVFS_URB_BULK_CONTINUATION) == 0) break;
        next.result = Completion{-ECONNRESET, 0};
    }
}

// Writes the outcome into the client's URB header and returns its memory. Needs a result, and must
// run once per URB, just before it leaves the queue; the references remain the caller's to drop.
void UsbfsDevice::finish(std::list<Urb>::iterator it) {
    Urb& u = *it;
    auto* urb = reinterpret_cast<usbdevfs_urb*>(u.urb->data);
    urb->status = u.result->status;
    urb->actual_length = static_cast<int>(u.result->length);
    g_memory_in_flight -= u.length;
    if (u.type == USBDEVFS_URB_TYPE_BULK) --counters_.in_flight;
}

int UsbfsDevice::reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    // After the device is gone, ENODEV is held back until this client has collected its remaining
    // URBs.
    const bool any = std::any_of(urbs_.begin(), urbs_.end(), [client](const Urb& u) { return u.client == client; });
    if (gone_ && !any) return -ENODEV;
    std::set<uint8_t> waiting;  // endpoints whose oldest URB is not done
    for (auto it = urbs_.begin(); it != urbs_.end(); ++it) {
        Urb& u = *it;
        if (u.client != client) continue;
        if (u.discarded && !u.result) u.result = Completion{-ENOENT, 0};
        // A pending URB blocks later attempts on its own endpoint only, which keeps each
        // endpoint's data in order: with two reads queued and the first unanswered, the second is
        // not tried, yet a write behind them can complete.
        if (!u.result && !waiting.count(u.endpoint)) try_complete(u);
        if (!u.result) {
            waiting.insert(u.endpoint);
            continue;
        }
        finish(it);
        // The host passes the address of a pointer, which receives the client's own address of the
        // finished URB.
        UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
        if (slot) {
            umockdev_ioctl_data_set_ptr(slot, 0, u.urb);
            release_after_.push_back(slot);
        }
        // umockdev writes the URB back when the ioctl completes: keep it till then.
        release_after_.push_back(u.buffer);
        release_after_.push_back(u.urb);
        // Erased last, since `u` refers into this list entry.
        urbs_.erase(it);
        return slot ? 0 : -EFAULT;
    }
    return -EAGAIN;
}

int UsbfsDevice::discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    if (static_cast<size_t>(arg->data_len) < sizeof(void*)) return -EINVAL;
    gulong address = 0;
    // The argument is the URB's address itself, so it is compared and not followed.
    std::memcpy(&address, arg->data, sizeof address);
    for (Urb& u : urbs_)
        if (u.client == client && u.urb->client_addr == address && !u.result) {
            // Only marks the URB; the next reap that gets to it reports ENOENT. One that already
            // has a result is refused with EINVAL and stays reapable.
            u.discarded = true;
            return 0;
        }
    return -EINVAL;
}

bool UsbfsDevice::handle(UMockdevIoctlClient* client) {
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // A device that left is noticed here, at the next ioctl, before the request is looked at.
    if (!gone_ && !function_->present()) gone();
    const bool reaping = request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY;
    if (gone_ && !reaping) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
    }
    int r = 0;
    UMockdevIoctlData* d = nullptr;
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES:
        if (auto* caps = resolve<uint32_t>(arg, sizeof(uint32_t), &d)) *caps = function_->capabilities();
        else r = -EFAULT;
        break;
    case USBDEVFS_CLAIMINTERFACE:
        r = resolve<unsigned>(arg, sizeof(unsigned), &d) ? claim(client, static_cast<int>(*reinterpret_cast<unsigned*>(d->data)), false)
                                                         : -EFAULT;
        break;
    case USBDEVFS_DISCONNECT_CLAIM:
        if (auto* c = resolve<usbdevfs_disconnect_claim>(arg, sizeof(usbdevfs_disconnect_claim), &d))
            r = claim(client, static_cast<int>(c->interface), true);
        else
            r = -EFAULT;
        break;
    case USBDEVFS_RELEASEINTERFACE:
        r = resolve<unsigned>(arg, sizeof(unsigned), &d) ? release(client, static_cast<int>(*reinterpret_cast<unsigned*>(d->data)))
                                                         : -EFAULT;
        break;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        r = -ENODATA;  // no kernel driver is bound to any interface
        break;
    // Accepted with no effect, as `r` is still 0.
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_SETINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        break;
    case USBDEVFS_RESET:
        // The reset ends whatever was in flight on the device.
        for (Urb& u : urbs_)
            if (!u.result) u.result = Completion{-ENOENT, 0};
        r = function_->reset() ? 0 : -ENODEV;
        break;
    case USBDEVFS_SUBMITURB:
        r = submit(client, arg);
        break;
    case USBDEVFS_REAPURB:  // never blocks here: the worker must not wait
    case USBDEVFS_REAPURBNDELAY:
        r = reap(client, arg);
        break;
    case USBDEVFS_DISCARDURB:
        r = discard(client, arg);
        break;
    default:
        r = -ENOTTY;
        break;
    }
    // Handlers return negative errnos, while the client expects -1 and a positive errno: -EAGAIN
    // becomes -1 with EAGAIN.
    umockdev_ioctl_client_complete(client, r < 0 ? -1 : r, r < 0 ? -r : 0);
    // Dropped only after completion, because replies such as the capabilities were written into
    // this data.
    if (d) g_object_unref(d);
    for (UMockdevIoctlData* kept : release_after_) g_object_unref(kept);
    release_after_.clear();
    return true;
}

}  // namespace kavrel::emu::usbfs
