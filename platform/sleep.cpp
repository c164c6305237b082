#include "platform/sleep.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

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

}  // namespace

void SleepMs(unsigned ms) {
    {
        std::lock_guard<std::mutex> lock(ObserverMutex());
        if (Observer()) Observer()(ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SleepObserver SetSleepObserver(SleepObserver observer) {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    return std::exchange(Observer(), std::move(observer));
}

}  // namespace lorvane
