// SPDX-License-Identifier: GPL-3.0-or-later
// One user of the programmer at a time. An operation claims the link for its
// whole length: a one-shot chip operation on the GUI thread, or a transfer on
// its worker thread. While the link is claimed, another claim fails (from any
// thread, the claiming thread included: a nested event loop must not start a
// second operation in the middle of the first), and the link functions refuse
// every call from a thread other than the holder's without touching the
// handle.
#pragma once

#include <cstdint>

namespace lorvane {

class UsbaspClaim {
public:
    // Tries to claim the link for the calling thread; test with bool().
    UsbaspClaim();
    // Takes over a claim handed over by another thread (see handOver).
    static UsbaspClaim adopt(uint64_t token);
    // Holds nothing.
    static UsbaspClaim none() { return UsbaspClaim(uint64_t{0}); }
    ~UsbaspClaim();
    UsbaspClaim(UsbaspClaim&& other) noexcept;
    UsbaspClaim& operator=(UsbaspClaim&& other) noexcept;
    UsbaspClaim(const UsbaspClaim&) = delete;
    UsbaspClaim& operator=(const UsbaspClaim&) = delete;

    explicit operator bool() const { return token_ != 0; }

    // Gives the claim up to a thread that will adopt it: from now until the
    // adoption nobody may use the link, this thread included. Returns the
    // token to adopt with; this object then holds nothing.
    uint64_t handOver();
    // Releases early (the destructor otherwise does).
    void release();

private:
    explicit UsbaspClaim(uint64_t token) : token_(token) {}
    uint64_t token_ = 0;
};

// Takes back a claim that was handed over but will never be adopted (the
// worker could not be started). No effect for any other token.
void usbaspCancelHandOver(uint64_t token);

// Whether the calling thread may use the link now: nobody holds it, or the
// calling thread does.
bool usbaspCallerMayUse();
// Whether any operation holds the link (or a handed-over claim awaits adoption).
bool usbaspClaimed();

}  // namespace lorvane
