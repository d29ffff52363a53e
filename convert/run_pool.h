#pragma once
// Converting the files of one run on several workers while the user sees what one worker would
// show. Workers convert ahead, each file into outputs under temporary names; the run's own
// thread takes the files in list order, one at a time: it tells the host that a file is in
// work once every file before it has finished, and then puts the file's outputs in place, names
// them, answers for it (messages, questions) and decides whether the run goes on. A file that
// ends the run ends it there: the workers stop early, and whatever the files after it left
// (finished or half-written temporaries, folders made for them that stayed empty) is removed.
//
// Bounds: at most `jobs` files are converting at once, and at most 2 x jobs files have been
// taken beyond the first file not yet finished, so that finished files waiting for their turn
// stay few (their outputs wait on disk, not in memory).

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <system_error>

namespace tabulon {

class PoolFolders;
class RunHost;

// What a file's conversion gets from the pool, on the worker that converts it.
class FileWork {
  public:
    FileWork(std::size_t index, std::size_t worker, std::size_t threads,
             const std::atomic<bool>& stop, PoolFolders& folders)
        : index_(index), worker_(worker), threads_(threads), stop_(stop), folders_(folders) {}

    // The worker converting the file, from 0 to jobs - 1: a resource that a worker keeps from
    // one file to the next (an office application) is kept per worker number.
    std::size_t worker() const { return worker_; }

    // The threads this file may keep busy (at least 1): the run's cores shared among the files
    // converting at once; the last files of a run, once fewer are left than workers, share
    // them among themselves alone.
    std::size_t threads() const { return threads_; }

    // Set once the run has ended before this file's turn: whatever the file gives is dropped,
    // so its conversion may give up at once.
    const std::atomic<bool>& stopFlag() const { return stop_; }

    // Creates `folder` with its missing parents. The folders created here are removed again,
    // where they are empty, when this file is dropped.
    void createFolders(const std::filesystem::path& folder, std::error_code& ec);

  private:
    std::size_t index_;
    std::size_t worker_;
    std::size_t threads_;
    const std::atomic<bool>& stop_;
    PoolFolders& folders_;
};

// The steps of one run's files; each is given the file's index in the run's list.
struct PoolSteps {
    // Optional. On each worker as it starts, before it takes its first file (with jobs 1 on the
    // calling thread before the first file, also when there is none): readies what the worker
    // keeps from one file to the next (an office application, which starts while the other
    // workers' start too), given the worker's number. Never throws.
    std::function<void(std::size_t)> prepare;
    // Optional. On each worker once it has no file left to take (every file taken, or the run
    // ended), while the run's thread may still finish earlier files (with jobs 1 on the calling
    // thread after the last file's finish): lets go of what `prepare` readied, given the
    // worker's number. Never throws.
    std::function<void(std::size_t)> release;
    // On the run's thread, in list order: the file is the first one not yet finished (the
    // status line shows it, the host hears that it started). An exception it throws ends the
    // run there and is thrown from runPool.
    std::function<void(std::size_t)> begin;
    // Optional. As a worker takes the file, one file at a time and in list order: reads what
    // a file must read in list order (a window option that a change during a run applies to
    // from the next file on). With jobs 1 it comes after `begin`, otherwise ahead of it.
    std::function<void(std::size_t)> take;
    // On a worker, files at once: converts the file into outputs that are not yet in place and
    // keeps them, with what went wrong, for `finish`. An exception it throws is thrown from
    // runPool at the file's turn.
    std::function<void(std::size_t, FileWork&)> convert;
    // On the run's thread, in list order, after `convert`: puts the outputs in place, tells the
    // host; false ends the run here.
    std::function<bool(std::size_t)> finish;
    // On the run's thread, after every worker has stopped: the file's turn never came (the run
    // ended before it); removes what `convert` kept. Never throws.
    std::function<void(std::size_t)> drop;
    // Optional: hears of the temporaries that a killed run left in an output folder, removed
    // as a file first creates that folder (FileWork::createFolders); from any thread.
    RunHost* host = nullptr;
};

struct PoolShape {
    std::size_t jobs = 1;   // files converted at once; 1 converts on the calling thread
    std::size_t cores = 1;  // threads the run may keep busy, shared by the files at once
};

// Runs the steps over `count` files. True when every file finished and none ended the run.
// With jobs 1 each file is converted and finished on the calling thread before the next begins.
bool runPool(std::size_t count, const PoolShape& shape, const PoolSteps& steps);

}  // namespace tabulon
