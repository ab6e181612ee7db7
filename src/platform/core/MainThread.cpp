/*
 * Keeps a mutex-guarded list of callbacks that is taken out whole, either to run or to discard.
 * The same lock guards the main thread's id, which SetCurrentThread() records and IsCurrent()
 * compares. Until an id is recorded, IsCurrent() is false on every thread.
 */
#include "platform/core/MainThread.h"

#include <mutex>
#include <thread>
#include <vector>

namespace platform {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
    std::thread::id main;
};

// Never destroyed: threads may still post during static destruction.
Queue& TheQueue() {
    static Queue* q = new Queue;
    return *q;
}

}  // namespace

void MainThread::Post(std::function<void()> work) {
    if (!work) return;
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.work.push_back(std::move(work));
}

std::size_t MainThread::RunPosted() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.work);
    }
    // Runs with the mutex released, so a callback may call Post() without deadlock; what it posts
    // lands in the emptied q.work, not in this batch.
    for (auto& work : batch) work();
    return batch.size();
}

void MainThread::DropPosted() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.work);
    }
    // Destroyed outside the lock: a captured object's destructor may post again.
}

bool MainThread::IsCurrent() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.main == std::this_thread::get_id();
}

void MainThread::SetCurrentThread() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.main = std::this_thread::get_id();
}

}  // namespace platform
