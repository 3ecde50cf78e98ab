/*
 * Wraps hidapi behind the SensorTransport interface: Enumerate lists matching devices, Open keeps
 * the single handle that Write and Read use, and Close drops it. The destructor shuts hidapi down
 * only if this object ever enumerated or opened a device, so a transport that was never used never
 * touches the library.
 */
#include "sensorlib/psykra_hid_transport.h"

#include <hidapi.h>

#include <chrono>
#include <thread>

namespace Psykra {

HidTransport::~HidTransport() {
    Close();
    if (used_) hid_exit();
}

std::vector<HidDevice> HidTransport::Enumerate(uint16_t vendor, uint16_t product) {
    used_ = true;
    std::vector<HidDevice> found;
    hid_device_info* list = hid_enumerate(vendor, product);
    for (const hid_device_info* d = list; d != nullptr; d = d->next) {
        // Entries without a path could not be opened later, so they are skipped.
        if (d->path == nullptr) continue;
        found.push_back({d->path, d->vendor_id, d->product_id, d->release_number});
    }
    hid_free_enumeration(list);
    return found;
}

bool HidTransport::Open(const std::string& path) {
    // Any handle already open is closed first, so one object holds at most one device.
    Close();
    used_ = true;
    device_ = hid_open_path(path.c_str());
    return device_ != nullptr;
}

void HidTransport::Close() {
    if (device_ != nullptr) hid_close(device_);
    device_ = nullptr;
}

bool HidTransport::Write(std::span<const uint8_t> report) {
    return device_ != nullptr && hid_write(device_, report.data(), report.size()) >= 0;
}

int HidTransport::Read(std::span<uint8_t> buffer, int timeoutMs) {
    if (device_ == nullptr) return -1;
    return hid_read_timeout(device_, buffer.data(), buffer.size(), timeoutMs);
}

void HidTransport::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace Psykra
