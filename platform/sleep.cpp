// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sleep.h"

#include <mutex>
#include <utility>

#include "platform/pause_thread.h"

namespace lorvane {

namespace {

std::mutex& ObserverMutex() {
    static std::mutex mutex;
    return mutex;
}

SleepObserver& Observer() {
    static SleepObserver observer;
    return observer;
}

PauseTaker& Taker() {
    static PauseTaker taker;
    return taker;
}

}  // namespace

void SleepMs(unsigned ms) {
    PauseTaker taker;
    {
        std::lock_guard<std::mutex> lock(ObserverMutex());
        if (Observer()) Observer()(ms);
        taker = Taker();
    }
    if (taker)
        taker(ms);
    else
        detail::PauseThread(ms);
}

PauseTaker SetPauseTaker(PauseTaker taker) {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    return std::exchange(Taker(), std::move(taker));
}

SleepObserver SetSleepObserver(SleepObserver observer) {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    return std::exchange(Observer(), std::move(observer));
}

}  // namespace lorvane
