// SPDX-License-Identifier: GPL-3.0-or-later
#include "usbasp/usbasp.h"

#include <usb.h>

#include <cerrno>
#include <mutex>

#include "platform/sleep.h"
#include "usbasp/link_claim.h"
#include "usbasp/sysfs_devices.h"

namespace {

struct Identity {
    unsigned short vendor;
    unsigned short product;
};
constexpr Identity kAcceptedIdentities[] = {{0x16C0, 0x05DC}, {0x03EB, 0xC7B4}};

// The one programmer slot. A failed transfer closes the handle but leaves the
// slot occupied, so that later transfers fail until the next discovery.
struct Slot {
    usb_dev_handle* handle = nullptr;
    bool open = false;
};
Slot usbhandle;
UsbaspOpenFailure lastFailure = UsbaspOpenFailure::NotFound;

bool IsAccepted(unsigned short vendor, unsigned short product) {
    for (const Identity& id : kAcceptedIdentities) {
        if (vendor == id.vendor && product == id.product) return true;
    }
    return false;
}

// Each call runs whole before the next starts, whatever thread makes it; the
// claim (link_claim.h) keeps a whole operation of one user together.
std::recursive_mutex& CallMutex() {
    static std::recursive_mutex m;
    return m;
}
using CallLock = std::lock_guard<std::recursive_mutex>;

bool IsAccepted(const struct usb_device* dev) {
    return IsAccepted(dev->descriptor.idVendor, dev->descriptor.idProduct);
}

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
// either); the kernel still lists such a programmer in sysfs.
bool AcceptedDeviceUnlisted() {
    for (const lorvane::UsbId& id : lorvane::sysfsUsbDevices())
        if (IsAccepted(id.vendor, id.product)) return true;
    return false;
}

// Releases whatever the slot holds; a discovery never leaks the previous handle.
void ReleaseSlot() {
    if (usbhandle.handle != nullptr && usbhandle.open) usb_close(usbhandle.handle);
    usbhandle = Slot{};
}

}  // namespace

int usbasp_open() {
    if (!lorvane::usbaspCallerMayUse()) return USBASP_LINK_BUSY;
    CallLock lock(CallMutex());
    // The previous handle goes first, whatever this discovery finds.
    ReleaseSlot();
    usb_init();
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
            if (!IsAccepted(dev)) continue;
            errno = 0;
            usb_dev_handle* handle = usb_open(dev);
            if (handle == nullptr) {
                lastFailure = IsPermissionError(errno) ? UsbaspOpenFailure::AccessDenied
                                                       : UsbaspOpenFailure::OpenFailed;
                return USBASP_OPEN_FAILED;
            }
            if (!Writable(handle)) {
                usb_close(handle);
                lastFailure = UsbaspOpenFailure::AccessDenied;
                return USBASP_OPEN_FAILED;
            }
            usbhandle.handle = handle;
            usbhandle.open = true;
            lastFailure = UsbaspOpenFailure::None;
            return USBASP_OPENED;
        }
    }
    lastFailure =
        AcceptedDeviceUnlisted() ? UsbaspOpenFailure::AccessDenied : UsbaspOpenFailure::NotFound;
    return USBASP_NOT_FOUND;
}

UsbaspOpenFailure usbaspLastOpenFailure() {
    return lastFailure;
}

void usbasp_close() {
    if (!lorvane::usbaspCallerMayUse()) return;
    CallLock lock(CallMutex());
    ReleaseSlot();
}

int usbaspTransmit(unsigned char receive, unsigned char functionId, const unsigned char* send,
                   unsigned char* buffer, int bufferSize) {
    if (!lorvane::usbaspCallerMayUse()) return -EBUSY;
    CallLock lock(CallMutex());
    if (usbhandle.handle == nullptr || !usbhandle.open) return -1;
    const int requestType = USB_TYPE_VENDOR | USB_RECIP_DEVICE | (receive << 7);
    const int value = (send[1] << 8) | send[0];
    const int index = (send[3] << 8) | send[2];
    const int result =
        usb_control_msg(usbhandle.handle, requestType, functionId, value, index,
                        reinterpret_cast<char*>(buffer), bufferSize, kUsbaspTimeoutMs);
    if (result < 0) {
        usb_close(usbhandle.handle);
        usbhandle.open = false;
    }
    return result;
}

void usbaspConnect() {
    const unsigned char send[4] = {0, 0, 0, 0};
    unsigned char reply[4] = {0, 0, 0, 0};
    usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_CONNECT, send, reply, sizeof reply);
}

void usbaspDisconnect() {
    const unsigned char send[4] = {0, 0, 0, 0};
    unsigned char reply[4] = {0, 0, 0, 0};
    usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_DISCONNECT, send, reply, sizeof reply);
}

int usbaspInitialize(unsigned char s51, unsigned char clockOption) {
    const unsigned char send[4] = {clockOption, s51, 0, 0};
    unsigned char reply[4] = {0, 0, 0, 0};
    usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_CONNECT, send, reply, sizeof reply);
    lorvane::SleepMs(10);
    return 0;
}

int usbaspCheck() {
    if (!lorvane::usbaspCallerMayUse()) return USBASP_LINK_BUSY;
    CallLock lock(CallMutex());
    const bool wasEmpty = usbhandle.handle == nullptr;
    const int found = usbasp_open();
    if (found == USBASP_OPENED && wasEmpty) usbaspConnect();
    return found;
}

int usbaspCmd(const unsigned char* cmd, unsigned char* reply) {
    // Copy first: callers pass one buffer for both, and the request must carry
    // the command bytes even though the reply overwrites them.
    const unsigned char send[4] = {cmd[0], cmd[1], cmd[2], cmd[3]};
    const int n = usbaspTransmit(USBASP_FROM_DEVICE, USBASP_FUNC_TRANSMIT, send, reply, 4);
    return n == 4 ? 0 : -1;
}

bool mcuResert() {
    if (usbaspCheck() != USBASP_OPENED) return false;
    usbaspConnect();
    lorvane::SleepMs(10);
    usbaspDisconnect();
    return true;
}

UsbaspLinkState usbaspLinkState() {
    CallLock lock(CallMutex());
    if (usbhandle.handle == nullptr) return UsbaspLinkState::NoHandle;
    return usbhandle.open ? UsbaspLinkState::Open : UsbaspLinkState::Closed;
}
