// SPDX-License-Identifier: GPL-3.0-or-later
#include "usbasp/link_claim.h"

#include <mutex>
#include <thread>

namespace lorvane {
namespace {

struct ClaimState {
    std::mutex mutex;
    uint64_t token = 0;      // 0: free
    uint64_t lastToken = 0;  // tokens are never reused
    std::thread::id holder;  // default id: handed over, awaiting adoption
};

ClaimState& State() {
    static ClaimState state;
    return state;
}

}  // namespace

UsbaspClaim::UsbaspClaim() {
    ClaimState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.token != 0) return;
    s.token = ++s.lastToken;
    s.holder = std::this_thread::get_id();
    token_ = s.token;
}

UsbaspClaim UsbaspClaim::adopt(uint64_t token) {
    ClaimState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (token == 0 || s.token != token || s.holder != std::thread::id()) return UsbaspClaim(0);
    s.holder = std::this_thread::get_id();
    return UsbaspClaim(token);
}

UsbaspClaim::~UsbaspClaim() {
    release();
}

UsbaspClaim::UsbaspClaim(UsbaspClaim&& other) noexcept : token_(other.token_) {
    other.token_ = 0;
}

UsbaspClaim& UsbaspClaim::operator=(UsbaspClaim&& other) noexcept {
    if (this != &other) {
        release();
        token_ = other.token_;
        other.token_ = 0;
    }
    return *this;
}

uint64_t UsbaspClaim::handOver() {
    ClaimState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const uint64_t token = token_;
    if (token != 0 && s.token == token) s.holder = std::thread::id();
    token_ = 0;
    return token;
}

void UsbaspClaim::release() {
    if (token_ == 0) return;
    ClaimState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.token == token_) {
        s.token = 0;
        s.holder = std::thread::id();
    }
    token_ = 0;
}

void usbaspCancelHandOver(uint64_t token) {
    ClaimState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (token != 0 && s.token == token && s.holder == std::thread::id()) s.token = 0;
}

bool usbaspCallerMayUse() {
    ClaimState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.token == 0 || s.holder == std::this_thread::get_id();
}

bool usbaspClaimed() {
    ClaimState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.token != 0;
}

}  // namespace lorvane
