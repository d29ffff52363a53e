// The worker pool on its own: files converted ahead on workers, begun and finished on the
// calling thread in list order, never too far ahead, and what comes after the end dropped.

#include "run_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "usable_cores.h"

namespace tabulon {
namespace {

// The steps of a run that records what happens; `ending` (if below count) ends the run at its
// finish, `throwing` throws from its conversion.
struct RecordedRun {
    explicit RecordedRun(std::size_t count) : converted(count), threadsOf(count) {}

    PoolSteps steps() {
        PoolSteps s;
        s.begin = [this](std::size_t index) {
            onCaller();
            calls.push_back("begin " + std::to_string(index));
        };
        s.take = [this](std::size_t index) {
            std::lock_guard lock(mutex);
            taken.push_back(index);
        };
        s.convert = [this](std::size_t index, FileWork& work) {
            {
                std::lock_guard lock(mutex);
                workers.insert(work.worker());
                threads.insert(work.threads());
                threadsOf[index] = work.threads();
                ahead = std::max(ahead, index - finished.load());
            }
            // The first files take longest, so that later ones finish first and wait.
            if (index < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (index == throwing) throw std::runtime_error("conversion failed");
            converted[index] = 1;
        };
        s.finish = [this](std::size_t index) {
            onCaller();
            calls.push_back("finish " + std::to_string(index));
            EXPECT_EQ(converted[index], 1);
            ++finished;
            return index != ending;
        };
        s.drop = [this](std::size_t index) {
            onCaller();
            dropped.push_back(index);
        };
        return s;
    }

    void onCaller() { EXPECT_EQ(std::this_thread::get_id(), caller); }

    std::thread::id caller = std::this_thread::get_id();
    std::vector<int> converted;
    std::size_t ending = SIZE_MAX, throwing = SIZE_MAX;
    std::vector<std::string> calls;  // on the calling thread only
    std::vector<std::size_t> dropped;
    std::mutex mutex;
    std::vector<std::size_t> taken;  // in the order the take steps came
    std::set<std::size_t> workers, threads;
    std::vector<std::size_t> threadsOf;  // per file
    std::size_t ahead = 0;
    std::atomic<std::size_t> finished{0};
};

std::vector<std::string> beginAndFinishUpTo(std::size_t last) {
    std::vector<std::string> calls;
    for (std::size_t i = 0; i <= last; ++i) {
        calls.push_back("begin " + std::to_string(i));
        calls.push_back("finish " + std::to_string(i));
    }
    return calls;
}

TEST(RunPool, ConvertsAheadOnWorkersAndTakesBeginsAndFinishesInListOrder) {
    RecordedRun run(40);
    ASSERT_TRUE(runPool(40, {4, 8}, run.steps()));
    EXPECT_EQ(run.calls, beginAndFinishUpTo(39));
    std::vector<std::size_t> inOrder(40);
    for (std::size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    EXPECT_EQ(run.taken, inOrder);
    EXPECT_TRUE(run.dropped.empty());
    for (std::size_t worker : run.workers) EXPECT_LT(worker, 4u);
    // Never more than 2 x jobs files taken beyond the first one not finished.
    EXPECT_LT(run.ahead, 8u);
    // Eight cores among four files at once: two threads each, more only for the last files.
    EXPECT_EQ(*run.threads.begin(), 2u);
}

TEST(RunPool, TheLastFilesShareTheCoresAmongThemselvesOnceFewerAreLeftThanWorkers) {
    struct Case {
        std::size_t files, jobs, cores;
        std::vector<std::size_t> threads;  // per file
    };
    const Case cases[] = {
        // One round of seven, then the eighth on every core rather than alone on one.
        {8, 7, 7, {1, 1, 1, 1, 1, 1, 1, 7}},
        // Two rounds of four: the second round's files take the cores the first one frees.
        {8, 4, 7, {2, 2, 2, 2, 2, 2, 4, 7}},
        // Every file in the first round: the cores shared evenly.
        {8, 8, 15, {2, 2, 2, 2, 2, 2, 2, 2}},
        {3, 2, 4, {2, 2, 4}},
    };
    for (const Case& c : cases) {
        RecordedRun run(c.files);
        PoolSteps steps = run.steps();
        // No file of the first round ends before every worker holds one (waits bounded).
        std::atomic<std::size_t> started{0};
        const auto convert = steps.convert;
        steps.convert = [&](std::size_t index, FileWork& work) {
            ++started;
            for (int waited = 0; started < c.jobs && waited < 5000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            convert(index, work);
        };
        ASSERT_TRUE(runPool(c.files, {c.jobs, c.cores}, steps));
        EXPECT_EQ(run.threadsOf, c.threads) << c.files << " files, " << c.jobs << " jobs";
    }
}

TEST(RunPool, OneJobConvertsEveryFileOnTheCallingThreadWithAllTheCores) {
    RecordedRun run(5);
    PoolSteps steps = run.steps();
    const auto convert = steps.convert;
    steps.convert = [&](std::size_t index, FileWork& work) {
        run.onCaller();
        convert(index, work);
    };
    ASSERT_TRUE(runPool(5, {1, 6}, steps));
    EXPECT_EQ(run.calls, beginAndFinishUpTo(4));
    EXPECT_EQ(run.workers, std::set<std::size_t>{0});
    EXPECT_EQ(run.threads, std::set<std::size_t>{6});
}

TEST(RunPool, AFinishThatEndsTheRunDropsEveryFileTakenAfterIt) {
    RecordedRun run(30);
    run.ending = 2;
    EXPECT_FALSE(runPool(30, {4, 4}, run.steps()));
    EXPECT_EQ(run.calls, beginAndFinishUpTo(2));
    ASSERT_FALSE(run.dropped.empty());
    EXPECT_EQ(run.dropped.front(), 3u);
    for (std::size_t i = 0; i < run.dropped.size(); ++i) EXPECT_EQ(run.dropped[i], 3 + i);
}

TEST(RunPool, AConversionsExceptionIsThrownAtItsFilesTurn) {
    RecordedRun run(30);
    run.throwing = 5;
    EXPECT_THROW(runPool(30, {4, 4}, run.steps()), std::runtime_error);
    std::vector<std::string> expected = beginAndFinishUpTo(4);
    expected.push_back("begin 5");
    EXPECT_EQ(run.calls, expected);
    ASSERT_FALSE(run.dropped.empty());
    EXPECT_EQ(run.dropped.front(), 6u);
}

TEST(UsableCores, ZeroJobsMeansOnePerUsableCoreAtMostTwoOnWindows) {
    EXPECT_GE(usableCores(), 1u);
#ifdef _WIN32
    // At most two on Windows, where more wait on the heap's lock (measured under Wine).
    EXPECT_EQ(filesAtOnce(0), std::min<std::size_t>(2, usableCores()));
#else
    EXPECT_EQ(filesAtOnce(0), usableCores());
#endif
    EXPECT_EQ(filesAtOnce(3), 3u);
    EXPECT_EQ(filesAtOnce(3, 100), 3u);
    EXPECT_EQ(filesAtOnce(0, 100), evenRounds(100, filesAtOnce(0)));
}

TEST(UsableCores, TheDefaultConvertsInRoundsOfEqualSize) {
    struct Case {
        std::size_t files, most, atOnce;
    };
    const Case cases[] = {
        {8, 7, 4},   {8, 15, 8},    {8, 4, 4}, {9, 7, 5}, {14, 7, 7}, {15, 7, 5},
        {200, 7, 7}, {200, 15, 15}, {1, 7, 1}, {0, 7, 7}, {5, 1, 1},  {3, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(evenRounds(c.files, c.most), c.atOnce) << c.files << " files, at most " << c.most;
}

// Each worker readies itself once, on its own thread, before its first file, and lets go once
// after its last; the workers prepare at the same time (every prepare waits, bounded, for all
// of them to have begun), and a run of one job or of no file prepares and releases once on the
// calling thread.
TEST(RunPool, EveryWorkerPreparesOnceAtItsStartWhileTheOthersDoAndReleasesAtItsEnd) {
    struct Case {
        std::size_t jobs, count, preparing;
    };
    for (const Case& c : {Case{4, 30, 4}, Case{3, 2, 2}, Case{1, 5, 1}, Case{4, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.jobs << " jobs, " << c.count << " files");
        RecordedRun run(c.count);
        PoolSteps steps = run.steps();
        std::mutex mutex;
        std::condition_variable allBegun;
        std::map<std::size_t, std::thread::id> prepared, released;  // worker -> its thread
        std::size_t begun = 0;
        bool together = true, convertedUnprepared = false;
        steps.release = [&](std::size_t worker) {
            std::lock_guard lock(mutex);
            EXPECT_EQ(released.count(worker), 0u);
            released[worker] = std::this_thread::get_id();
        };
        steps.prepare = [&](std::size_t worker) {
            std::unique_lock lock(mutex);
            ++begun;
            allBegun.notify_all();
            together &= allBegun.wait_for(lock, std::chrono::seconds(10),
                                          [&] { return begun == c.preparing; });
            EXPECT_EQ(prepared.count(worker), 0u);
            prepared[worker] = std::this_thread::get_id();
        };
        const auto convert = steps.convert;
        steps.convert = [&](std::size_t index, FileWork& work) {
            {
                std::lock_guard lock(mutex);
                auto found = prepared.find(work.worker());
                convertedUnprepared |= found == prepared.end() ||
                                       found->second != std::this_thread::get_id() ||
                                       released.count(work.worker()) != 0;
            }
            convert(index, work);
        };
        ASSERT_TRUE(runPool(c.count, {c.jobs, 4}, steps));
        EXPECT_TRUE(together);
        EXPECT_FALSE(convertedUnprepared);
        EXPECT_EQ(prepared.size(), c.preparing);
        EXPECT_EQ(released, prepared);
        if (c.preparing == 1) {
            EXPECT_EQ(prepared.begin()->second, run.caller);
        }
        EXPECT_EQ(run.calls,
                  c.count ? beginAndFinishUpTo(c.count - 1) : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tabulon
