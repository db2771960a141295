// Work handed off so that no frame waits for it (a save's thumbnail shrunk and encoded,
// its files written and synced): one worker thread runs the jobs in the order they
// were given. Headless, each job runs at once on the caller's thread, so scenarios and
// tests see its effects exactly where they asked for it; the code run is the same.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/platform.h"

namespace qv {

namespace {

std::mutex g_mutex;
std::condition_variable g_wake;   // a job was queued, or the worker is to stop
std::condition_variable g_idle;   // the queue ran dry
std::deque<std::function<std::string()>> g_jobs;
bool g_running = false;  // a job taken from the queue is under way
bool g_stop = false;
std::string g_failure;   // the first job's failure not yet collected
bool g_threaded = false;

void stop_worker(std::thread& worker);

// The worker thread; a program that ends without platform_quit still lets it finish
// what it was given (a joinable thread destroyed would abort the program).
struct worker_type {
  std::thread thread;
  ~worker_type() { stop_worker(thread); }
} g_worker;

void worker() {
  std::unique_lock<std::mutex> lock(g_mutex);
  for (;;) {
    g_wake.wait(lock, [] { return g_stop || !g_jobs.empty(); });
    if (g_jobs.empty()) return;  // stopping, and nothing left to do
    std::function<std::string()> job = std::move(g_jobs.front());
    g_jobs.pop_front();
    g_running = true;
    lock.unlock();
    std::string failed = job();
    lock.lock();
    g_running = false;
    if (!failed.empty() && g_failure.empty()) g_failure = std::move(failed);
    if (g_jobs.empty()) g_idle.notify_all();
  }
}

void stop_worker(std::thread& worker) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stop = true;
    g_wake.notify_one();
  }
  // The worker finishes what it was given before it stops: a save asked for is made.
  if (worker.joinable()) worker.join();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_stop = false;
}

}  // namespace

void background_threaded(bool on) {
  if (!on) background_quit();
  g_threaded = on;
}

void background_run(std::function<std::string()> job) {
  if (!g_threaded) {
    std::string failed = job();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!failed.empty() && g_failure.empty()) g_failure = std::move(failed);
    return;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_worker.thread.joinable()) g_worker.thread = std::thread(worker);
  g_jobs.push_back(std::move(job));
  g_wake.notify_one();
}

void background_wait() {
  std::unique_lock<std::mutex> lock(g_mutex);
  g_idle.wait(lock, [] { return g_jobs.empty() && !g_running; });
}

std::string background_failure() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_failure, std::string());
}

void background_quit() { stop_worker(g_worker.thread); }

}  // namespace qv
