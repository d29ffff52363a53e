#pragma once
// Pieces every converter run shares: the folder check at the start, the end message and the
// run's titles. The folders themselves and the output paths are in run_folders.h.

#include <filesystem>
#include <string>

#include "run_host.h"

namespace tabulon {

inline constexpr const char* kErrTitle = "Err Message:";
inline constexpr const char* kMessageTitle = "Message:";  // the title of a notice
inline constexpr const char* kSourceFolderMissing = "源文件夹路径不存在,请选选择文件夹!";
inline constexpr const char* kSaveFolderMissing = "保存文件夹路径不存在,请选选择文件夹!";
// Followed by the path of a temporary that a killed run left, removed by this run.
inline constexpr const char* kAbandonedTemporaryRemoved = "已删除被中断的转换留下的临时文件：";

// True when both folders exist (and neither is exactly "."); otherwise shows the message of the
// first that fails and returns false.
bool checkFolders(const std::filesystem::path& sourceFolder,
                  const std::filesystem::path& saveFolder, RunHost& host);

// "成功转换N个文件，耗时S秒!" with the seconds rounded to two places (half to even on the
// exact binary value) and shown in their shortest form with at least one digit after the point.
std::string endMessage(long long count, double seconds);

// The seconds as the end message shows them ("3.0", "0.57", "12.4").
std::string formatSeconds(double seconds);

}  // namespace tabulon
