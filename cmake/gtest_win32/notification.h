// GoogleTest's Notification, for compilers of the win32 thread model: theirs waits on std::mutex
// and std::condition_variable, which that model's standard library lacks. Forced into every file
// that sees GoogleTest's headers, so no test needs <windows.h> for it.
#pragma once

namespace testing::internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;
};

}  // namespace testing::internal
