#pragma once
// Folders whose writes fail for a real reason, for tests of the causes that a user is told: a
// read-only folder and a full one. As root (where permissions do not stop a write) both are
// small tmpfs file systems mounted for the test; otherwise the read-only folder is a folder
// without write permission, and a full disk cannot be made (available() is false: the test
// skips that case).

#include <cstddef>
#include <filesystem>

namespace tabulon::testdoubles {

class ScratchMount {
  public:
    enum class Kind { ReadOnly, Full };
    // A fresh folder at `path` (created; removed again at the end). Full: a file system of
    // `bytes` bytes.
    ScratchMount(std::filesystem::path path, Kind kind, std::size_t bytes = 64 * 1024);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool available() const { return available_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool mounted_ = false;
    bool available_ = false;
};

}  // namespace tabulon::testdoubles
