/*
 * The constructor makes a folder that refuses writes, by a tmpfs mount for root and by permissions
 * otherwise, and the destructor undoes it.
 */
#include "scratch_mount.h"

#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace tabulon::testdoubles {

namespace fs = std::filesystem;

ScratchMount::ScratchMount(fs::path path, Kind kind, std::size_t bytes) : path_(std::move(path)) {
    fs::create_directories(path_);
    if (geteuid() != 0) {
        if (kind == Kind::ReadOnly) {
            fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
            available_ = true;
        }
        return;
    }
    const unsigned long flags = kind == Kind::ReadOnly ? MS_RDONLY : 0;
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", flags, options.c_str()) == 0;
    available_ = mounted_;
}

ScratchMount::~ScratchMount() {
    // Unmounting comes first, so that the folder beneath can be removed; MNT_DETACH works even
    // while the mount is busy.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace tabulon::testdoubles
