#include "live_temporaries.h"

#include <atomic>

#include "native_file.h"

namespace tabulon::output {

namespace {

// One file in work per conversion; a few more for writers that hold two at once.
constexpr int kEntries = 16;
constexpr std::size_t kMaxPathUnits = 4096;

enum State : int { Free, Filling, Live };

struct Entry {
    std::atomic<int> state{Free};
    NativeChar path[kMaxPathUnits];
};

Entry entries[kEntries];

static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

}  // namespace

int registerLiveTemporary(const std::filesystem::path& path) noexcept {
    const auto& native = path.native();
    if (native.size() >= kMaxPathUnits) return -1;
    for (int i = 0; i < kEntries; ++i) {
        int expected = Free;
        if (!entries[i].state.compare_exchange_strong(expected, Filling)) continue;
        native.copy(entries[i].path, native.size());
        entries[i].path[native.size()] = NativeChar{};
        entries[i].state.store(Live);
        return i;
    }
    return -1;
}

void forgetLiveTemporary(int entry) noexcept {
    if (entry >= 0 && entry < kEntries) entries[entry].state.store(Free);
}

void removeLiveTemporaries() noexcept {
    for (Entry& entry : entries) {
        if (entry.state.load() == Live) removeFile(entry.path);
    }
}

}  // namespace tabulon::output
