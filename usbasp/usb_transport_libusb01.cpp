// SPDX-License-Identifier: GPL-3.0-or-later
// The transport over libusb 0.1 (Debian's libusb 0.1.12).
#include <usb.h>

#include <cerrno>

#include "usbasp/usb_transport.h"
#if defined(__linux__)
#include "usbasp/sysfs_devices.h"
#endif

namespace lorvane {

struct UsbDevice {
    usb_dev_handle* handle = nullptr;
    UsbDescriptorIds ids;
};

namespace {

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

// Debian's libusb 0.1 opens a node it may not write read-only and still hands
// out a handle; the kernel then refuses every request on it with EPERM. Asking
// for the bound driver is an ioctl that never reaches the device and shows
// the refusal at once (ENODATA, or a name, on a usable handle).
bool Writable(usb_dev_handle* handle) {
    char driver[64];
    return !IsPermissionError(-usb_get_driver_np(handle, 0, driver, sizeof driver));
}

// libusb 0.1 leaves out the nodes it cannot open at all (no read access
// either); the kernel still lists such a device in sysfs.
bool AcceptedDeviceUnlisted(UsbIdsAccepted accepted) {
#if defined(__linux__)
    for (const UsbId& id : sysfsUsbDevices())
        if (accepted(id.vendor, id.product)) return true;
#else
    (void)accepted;
#endif
    return false;
}

UsbDescriptorIds IdsOf(const struct usb_device* dev) {
    UsbDescriptorIds ids;
    ids.vendor = dev->descriptor.idVendor;
    ids.product = dev->descriptor.idProduct;
    ids.release = dev->descriptor.bcdDevice;
    ids.manufacturerIndex = dev->descriptor.iManufacturer;
    ids.productIndex = dev->descriptor.iProduct;
    ids.serialIndex = dev->descriptor.iSerialNumber;
    return ids;
}

}  // namespace

UsbFindResult usbOpenFirst(UsbIdsAccepted accepted, UsbDevice** out) {
    // The library's lists are refreshed on every discovery, so a device
    // plugged in since the last one is found.
    usb_init();
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
            if (!accepted(dev->descriptor.idVendor, dev->descriptor.idProduct)) continue;
            errno = 0;
            usb_dev_handle* handle = usb_open(dev);
            if (handle == nullptr)
                return IsPermissionError(errno) ? UsbFindResult::AccessDenied
                                                : UsbFindResult::OpenFailed;
            if (!Writable(handle)) {
                usb_close(handle);
                return UsbFindResult::AccessDenied;
            }
            *out = new UsbDevice{handle, IdsOf(dev)};
            return UsbFindResult::Opened;
        }
    }
    return AcceptedDeviceUnlisted(accepted) ? UsbFindResult::UnlistedDenied
                                            : UsbFindResult::NotFound;
}

int usbControl(UsbDevice* dev, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
               unsigned char* data, uint16_t length, unsigned timeoutMs) {
    // libusb 0.1 already answers with the byte count or -errno.
    return usb_control_msg(dev->handle, requestType, request, value, index,
                           reinterpret_cast<char*>(data), length, static_cast<int>(timeoutMs));
}

UsbDescriptorIds usbDeviceIds(const UsbDevice* dev) {
    return dev->ids;
}

void usbCloseDevice(UsbDevice* dev) {
    if (dev == nullptr) return;
    usb_close(dev->handle);
    delete dev;
}

}  // namespace lorvane
