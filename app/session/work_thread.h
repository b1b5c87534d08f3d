#pragma once
// Runs one session method off the window thread. Working is true from construction until the
// method has returned; the window thread keeps handling events until then.
#include <atomic>
#include <functional>
#include <thread>

namespace velmor::app {

class TWorkThread {
 public:
  explicit TWorkThread(std::function<void()> method)
      : thread_([this, m = std::move(method)] {
          m();
          Working = false;
        }) {}
  ~TWorkThread() {
    if (thread_.joinable()) thread_.join();
  }
  TWorkThread(const TWorkThread&) = delete;
  TWorkThread& operator=(const TWorkThread&) = delete;

  std::atomic<bool> Working{true};

 private:
  std::thread thread_;
};

}  // namespace velmor::app
