#pragma once
// A queue of bounded length between threads, the one hand-over of every producer and consumer
// of the program: a producer waits while it is full, a consumer while it is empty, so that a
// fast producer holds at most `capacity` items ahead of a slow consumer. close() ends the
// input: consumers take what is left, then hear the end. cancel() ends it at once for both
// sides: every wait returns, pushes are refused and what was queued is dropped, so that either
// side can stop the other wherever it is.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace tabulon {

template <typename T>
class BoundedChannel {
  public:
    explicit BoundedChannel(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}
    BoundedChannel(const BoundedChannel&) = delete;
    BoundedChannel& operator=(const BoundedChannel&) = delete;

    // Waits for room, then queues the item; false, the item dropped, once the channel is
    // closed or cancelled.
    bool push(T item) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [this] { return ended() || items_.size() < capacity_; });
        if (ended()) return false;
        items_.push_back(std::move(item));
        lock.unlock();
        notEmpty_.notify_one();
        return true;
    }

    // Waits for an item and takes the oldest; none once the channel is cancelled, or closed
    // with nothing left.
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [this] { return cancelled_ || closed_ || !items_.empty(); });
        return takeFront(lock);
    }

    // The oldest item if one is queued, without waiting.
    std::optional<T> tryPop() {
        std::unique_lock lock(mutex_);
        return takeFront(lock);
    }

    // No more items come: pushes are refused, pops take what is left.
    void close() {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

    // Ends the channel at once: waits return, pushes are refused, queued items are dropped.
    void cancel() {
        std::deque<T> dropped;
        {
            const std::lock_guard lock(mutex_);
            cancelled_ = true;
            dropped.swap(items_);
        }
        notEmpty_.notify_all();
        notFull_.notify_all();
    }

    bool cancelled() const {
        const std::lock_guard lock(mutex_);
        return cancelled_;
    }

  private:
    bool ended() const { return closed_ || cancelled_; }

    std::optional<T> takeFront(std::unique_lock<std::mutex>& lock) {
        if (cancelled_ || items_.empty()) return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        lock.unlock();
        notFull_.notify_one();
        return item;
    }

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable notFull_;
    std::deque<T> items_;
    bool closed_ = false;
    bool cancelled_ = false;
};

}  // namespace tabulon
