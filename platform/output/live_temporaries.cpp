#include "live_temporaries.h"

#include <atomic>
#include <new>

#include "native_file.h"

namespace tabulon::output {

namespace {

// Entries come in blocks linked one after the other. The first block is static; a run that
// holds more temporaries at once (several files converting, each with its finished sheets
// waiting to be put in place) adds blocks as it needs them. A block is never freed, so that a
// signal handler walking the chain never meets freed memory.
constexpr int kEntriesPerBlock = 64;
constexpr std::size_t kMaxPathUnits = 4096;

enum State : int { Free, Filling, LiveFile, LiveFolder };

struct Entry {
    std::atomic<int> state{Free};
    NativeChar path[kMaxPathUnits];
};

struct Block {
    Entry entries[kEntriesPerBlock];
    std::atomic<Block*> next{nullptr};
};

Block firstBlock;

static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");
static_assert(std::atomic<Block*>::is_always_lock_free, "read from a signal handler");

// The block after `block`, added when there is none yet; null when memory runs out.
Block* nextBlock(Block& block) noexcept {
    Block* next = block.next.load();
    if (next != nullptr) return next;
    Block* added = new (std::nothrow) Block;
    if (added == nullptr) return nullptr;
    if (block.next.compare_exchange_strong(next, added)) return added;
    delete added;  // another thread added one first; `next` holds it
    return next;
}

int registerLive(const std::filesystem::path& path, State kind) noexcept {
    const auto& native = path.native();
    if (native.size() >= kMaxPathUnits) return -1;
    int number = 0;
    for (Block* block = &firstBlock; block != nullptr; block = nextBlock(*block)) {
        for (Entry& entry : block->entries) {
            int expected = Free;
            if (entry.state.compare_exchange_strong(expected, Filling)) {
                native.copy(entry.path, native.size());
                entry.path[native.size()] = NativeChar{};
                entry.state.store(kind);
                return number;
            }
            ++number;
        }
    }
    return -1;
}

}  // namespace

int registerLiveTemporary(const std::filesystem::path& path) noexcept {
    return registerLive(path, LiveFile);
}

int registerLiveFolder(const std::filesystem::path& path) noexcept {
    return registerLive(path, LiveFolder);
}

void forgetLiveTemporary(int entry) noexcept {
    if (entry < 0) return;
    Block* block = &firstBlock;
    for (int skipped = entry / kEntriesPerBlock; skipped > 0 && block != nullptr; --skipped)
        block = block->next.load();
    if (block != nullptr) block->entries[entry % kEntriesPerBlock].state.store(Free);
}

void removeLiveTemporaries() noexcept {
    for (Block* block = &firstBlock; block != nullptr; block = block->next.load()) {
        for (Entry& entry : block->entries) {
            if (entry.state.load() == LiveFile) removeFile(entry.path);
        }
    }
    // A folder empties once the folders made inside it are gone: pass after pass until one
    // removes nothing (a pass per level of folders the run made).
    for (bool removedOne = true; removedOne;) {
        removedOne = false;
        for (Block* block = &firstBlock; block != nullptr; block = block->next.load()) {
            for (Entry& entry : block->entries) {
                if (entry.state.load() != LiveFolder || !removeEmptyFolder(entry.path)) continue;
                entry.state.store(Free);
                removedOne = true;
            }
        }
    }
}

}  // namespace tabulon::output
