// The bounded channel between threads: order, the bound, the end of the input, and cancelling
// that frees either side wherever it waits.

#include "bounded_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace tabulon {
namespace {

using namespace std::chrono_literals;

// Whether the future becomes ready within a bounded wait.
template <typename T>
bool readySoon(std::future<T>& future) {
    // The 5 s are only a limit: the wait returns as soon as the result is there, so a passing test
    // isn't slowed.
    return future.wait_for(5s) == std::future_status::ready;
}

template <typename T>
bool stillWaiting(std::future<T>& future) {
    // A slow machine can't make this fail: a thread that hasn't yet reached its wait also counts
    // as waiting. The check then merely proves less.
    return future.wait_for(50ms) == std::future_status::timeout;
}

TEST(BoundedChannel, ItemsArriveInOrderWhileTheProducerIsHeldToTheCapacity) {
    // Items that can't be copied show that the channel moves them through from push to pop.
    BoundedChannel<std::unique_ptr<int>> channel(3);
    std::atomic<int> pushed{0};
    std::atomic<int> mostAhead{0};
    std::atomic<int> popped{0};
    std::thread producer([&] {
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(channel.push(std::make_unique<int>(i)));
            // Taken after the push has returned. With three items queued and one popped but not
            // yet counted, this gives 4.
            const int ahead = ++pushed - popped;
            // Raises the maximum without a lock. A failed exchange reloads most, and the weak form
            // may fail without cause, so the test is repeated until the stored maximum is at least
            // ahead.
            for (int most = mostAhead;
                 ahead > most && !mostAhead.compare_exchange_weak(most, ahead);) {
            }
        }
        // Ends the consumer's loop below; without it the last pop would wait forever.
        channel.close();
    });
    int expected = 0;
    while (std::optional<std::unique_ptr<int>> item = channel.pop()) {
        ++popped;
        EXPECT_EQ(**item, expected++);
    }
    producer.join();
    EXPECT_EQ(expected, 2000);
    // The capacity, plus the item between its pop and the count that follows it.
    EXPECT_LE(mostAhead, 4);
}

TEST(BoundedChannel, AFullChannelHoldsThePushUntilAnItemIsTaken) {
    BoundedChannel<int> channel(2);
    ASSERT_TRUE(channel.push(1));
    ASSERT_TRUE(channel.push(2));
    std::future<bool> third = std::async(std::launch::async, [&] { return channel.push(3); });
    EXPECT_TRUE(stillWaiting(third));
    // Taking one item frees the place that the third push is waiting for.
    EXPECT_EQ(channel.pop(), 1);
    ASSERT_TRUE(readySoon(third));
    EXPECT_TRUE(third.get());
    // The third push has returned by now, so its item is queued behind 2. On an empty channel
    // tryPop gives std::nullopt at once, where pop would wait.
    EXPECT_EQ(channel.tryPop(), 2);
    EXPECT_EQ(channel.tryPop(), 3);
    EXPECT_EQ(channel.tryPop(), std::nullopt);
}

TEST(BoundedChannel, CloseLetsTheConsumerTakeWhatIsLeftThenEnds) {
    BoundedChannel<int> channel(4);
    ASSERT_TRUE(channel.push(7));
    ASSERT_TRUE(channel.push(8));
    channel.close();
    // Closing refuses new items at once but keeps the queued ones, 7 and 8, for the consumer.
    EXPECT_FALSE(channel.push(9));
    EXPECT_EQ(channel.pop(), 7);
    EXPECT_EQ(channel.pop(), 8);
    EXPECT_EQ(channel.pop(), std::nullopt);

    // The other side of closing: a pop already waiting on an empty channel must be woken, not only
    // later calls.
    BoundedChannel<int> empty(1);
    std::future<std::optional<int>> waiting =
        std::async(std::launch::async, [&] { return empty.pop(); });
    EXPECT_TRUE(stillWaiting(waiting));
    empty.close();
    ASSERT_TRUE(readySoon(waiting));
    EXPECT_EQ(waiting.get(), std::nullopt);
}

TEST(BoundedChannel, CancelFreesAWaitingPushAndAWaitingPopAndDropsTheQueue) {
    BoundedChannel<int> full(1);
    ASSERT_TRUE(full.push(1));
    std::future<bool> push = std::async(std::launch::async, [&] { return full.push(2); });
    EXPECT_TRUE(stillWaiting(push));
    full.cancel();
    ASSERT_TRUE(readySoon(push));
    EXPECT_FALSE(push.get());
    EXPECT_TRUE(full.cancelled());
    EXPECT_EQ(full.pop(), std::nullopt);  // the queued item was dropped

    // A waiting pop needs a channel of its own, as the full one can't make a pop wait.
    BoundedChannel<int> empty(1);
    std::future<std::optional<int>> pop =
        std::async(std::launch::async, [&] { return empty.pop(); });
    EXPECT_TRUE(stillWaiting(pop));
    empty.cancel();
    ASSERT_TRUE(readySoon(pop));
    EXPECT_EQ(pop.get(), std::nullopt);
    // There is a free place, so only the cancelling can refuse this push.
    EXPECT_FALSE(empty.push(3));
}

TEST(BoundedChannel, SeveralProducersAndConsumersDeliverEveryItemOnce) {
    constexpr int kProducers = 4, kConsumers = 3, kEach = 5000;
    BoundedChannel<int> channel(8);
    // One count for each value, starting at 0. The vector gets its full size here because atomics
    // can't be moved as it grows.
    std::vector<std::atomic<int>> seen(kProducers * kEach);
    std::vector<std::thread> consumers;
    for (int c = 0; c < kConsumers; ++c) {
        consumers.emplace_back([&] {
            while (std::optional<int> item = channel.pop()) ++seen[static_cast<std::size_t>(*item)];
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            // Each producer has its own range of values: for p = 2 and i = 7 the value is 10007,
            // which no other producer sends.
            for (int i = 0; i < kEach; ++i) EXPECT_TRUE(channel.push(p * kEach + i));
        });
    }
    // The order matters: closing before the producers are done would make their pushes return
    // false, and the consumers end only once the channel is closed and empty. The counts are read
    // after all threads have ended.
    for (std::thread& producer : producers) producer.join();
    channel.close();
    for (std::thread& consumer : consumers) consumer.join();
    // A lost item would leave 0 and one delivered twice would give 2.
    for (const std::atomic<int>& count : seen) EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace tabulon
