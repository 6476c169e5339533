#pragma once
// A request to stop a run (Ctrl-C, a termination request): a flag that the workers look at
// between steps, and a descriptor that becomes readable when it is set, so that a wait on a
// standard stream wakes at once.
#include <atomic>

class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Sets the request; safe in a signal handler.
    void Set() noexcept;
    bool IsSet() const noexcept { return flag_; }
    // The flag itself, for a library that looks at it while it works.
    const std::atomic<bool>& Flag() const noexcept { return flag_; }
    // Readable from the moment the request is set on; nothing reads from it.
    int Wake() const noexcept { return pipe_[0]; }

private:
    std::atomic<bool> flag_ = false;
    int pipe_[2] = {-1, -1};
};
