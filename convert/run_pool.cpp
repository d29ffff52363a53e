#include "run_pool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "pool_folders.h"

namespace tabulon {

namespace {

// How many files, per worker, may be taken beyond the first file not yet finished.
constexpr std::size_t kFilesAheadPerWorker = 2;

// The run's cores shared among `files` converting at once, rounded to the nearest, at least 1.
std::size_t threadsPerFile(std::size_t cores, std::size_t files) {
    return std::max<std::size_t>(1, (cores + files / 2) / std::max<std::size_t>(1, files));
}

class Pool {
  public:
    Pool(std::size_t count, const PoolShape& shape, const PoolSteps& steps)
        : count_(count),
          jobs_(shape.jobs),
          cores_(shape.cores),
          steps_(steps),
          done_(count, false),
          failures_(count),
          folders_(steps.host) {}

    ~Pool() { stopAndDrop(); }

    // Starts the workers; false when not one thread could be started.
    bool start() {
        for (std::size_t worker = 0; worker < jobs_; ++worker) {
            try {
                workers_.emplace_back([this, worker] { work(worker); });
            } catch (const std::system_error&) {
                break;  // the system gives no more threads: the ones started carry on
            }
        }
        return !workers_.empty();
    }

    bool run() {
        for (std::size_t index = 0; index < count_; ++index) {
            steps_.begin(index);
            std::exception_ptr failure;
            {
                std::unique_lock lock(mutex_);
                fileDone_.wait(lock, [&] { return done_[index]; });
                failure = failures_[index];
            }
            finishedUpTo_ = index + 1;
            if (failure) std::rethrow_exception(failure);
            const bool goOn = steps_.finish(index);
            {
                std::lock_guard lock(mutex_);
                head_ = index + 1;
            }
            roomAhead_.notify_one();  // one file more may be taken
            if (!goOn) return false;
        }
        return true;
    }

  private:
    void work(std::size_t worker) {
        if (steps_.prepare) steps_.prepare(worker);
        convertFiles(worker);
        if (steps_.release) steps_.release(worker);
    }

    void convertFiles(std::size_t worker) {
        std::unique_lock lock(mutex_);
        for (;;) {
            roomAhead_.wait(lock, [&] {
                return stop_ || next_ >= count_ || next_ < head_ + jobs_ * kFilesAheadPerWorker;
            });
            if (stop_ || next_ >= count_) return;
            const std::size_t index = next_++;
            const std::size_t atOnce = sharingCores(index);
            ++converting_;
            std::exception_ptr failure = taken(index);
            lock.unlock();
            FileWork work(index, worker, threadsPerFile(cores_, atOnce), stop_, folders_);
            if (!failure) {
                try {
                    steps_.convert(index, work);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            lock.lock();
            --converting_;
            done_[index] = true;
            failures_[index] = failure;
            fileDone_.notify_one();  // the run's thread alone waits for files
        }
    }

    // The files that the file taken now shares the run's cores with (under the pool's lock).
    // In the first round, and while files are left for every worker, those converting and
    // those left, at most one per worker. Past the first round, once fewer files are left than
    // workers, only the files left: the files converting started a round earlier and end
    // first, and the workers they free find nothing more to take, so that the last file would
    // otherwise run on its one share of the cores while the others stand idle.
    std::size_t sharingCores(std::size_t index) const {
        const std::size_t left = count_ - index;  // this file and those not yet taken
        if (index >= jobs_ && left < jobs_) return left;
        return std::min(jobs_, converting_ + left);
    }

    // The file's take step, under the pool's lock so that takes come one at a time in list
    // order; what it throws.
    std::exception_ptr taken(std::size_t index) {
        if (!steps_.take) return {};
        try {
            steps_.take(index);
        } catch (...) {
            return std::current_exception();
        }
        return {};
    }

    // Ends the run: stops the workers, then drops every file taken whose turn never came.
    void stopAndDrop() noexcept {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        roomAhead_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        for (std::size_t index = finishedUpTo_; index < next_; ++index) steps_.drop(index);
        folders_.removeCreatedFrom(finishedUpTo_);
    }

    const std::size_t count_;
    const std::size_t jobs_;
    const std::size_t cores_;
    const PoolSteps& steps_;
    std::mutex mutex_;
    // Apart, so that a file's end wakes the run's thread alone and a file finished wakes one
    // worker: with one for both, every file woke every worker.
    std::condition_variable fileDone_;   // the run's thread waits for its next file
    std::condition_variable roomAhead_;  // the workers wait to take one
    std::vector<bool> done_;
    std::vector<std::exception_ptr> failures_;
    std::size_t next_ = 0;          // the next file a worker takes
    std::size_t head_ = 0;          // the first file not yet finished
    std::size_t converting_ = 0;    // files in a worker's hands
    std::size_t finishedUpTo_ = 0;  // files before this one had their turn (run's thread only)
    std::atomic<bool> stop_{false};
    PoolFolders folders_;
    std::vector<std::thread> workers_;  // last: joined before the members above go
};

// One file after the other on the calling thread.
bool runInline(std::size_t count, const PoolShape& shape, const PoolSteps& steps) {
    const std::atomic<bool> never{false};
    PoolFolders folders(steps.host);
    if (steps.prepare) steps.prepare(0);
    bool complete = true;
    for (std::size_t index = 0; index < count && complete; ++index) {
        steps.begin(index);
        if (steps.take) steps.take(index);
        FileWork work(index, 0, std::max<std::size_t>(1, shape.cores), never, folders);
        steps.convert(index, work);
        complete = steps.finish(index);
    }
    if (steps.release) steps.release(0);
    return complete;
}

}  // namespace

void FileWork::createFolders(const std::filesystem::path& folder, std::error_code& ec) {
    folders_.create(folder, index_, ec);
}

bool runPool(std::size_t count, const PoolShape& shape, const PoolSteps& steps) {
    if (shape.jobs <= 1 || count <= 1) return runInline(count, shape, steps);
    Pool pool(count, {std::min(shape.jobs, count), shape.cores}, steps);
    if (!pool.start()) return runInline(count, shape, steps);
    return pool.run();
}

}  // namespace tabulon
