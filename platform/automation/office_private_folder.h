#pragma once
// The private folder of one office of a run: its profile and the staging folder for the
// workbooks it saves. Made under the temporary folder on construction, removed with
// everything in it on destruction.

#include <filesystem>

namespace tabulon::automation {

class OfficePrivateFolder {
  public:
    // Throws AutomationError (Failure::StartFailed) when the folder cannot be made.
    OfficePrivateFolder();
    ~OfficePrivateFolder();
    OfficePrivateFolder(const OfficePrivateFolder&) = delete;
    OfficePrivateFolder& operator=(const OfficePrivateFolder&) = delete;

    std::filesystem::path profile() const { return path_ / "profile"; }
    std::filesystem::path stagedWorkbook() const { return path_ / "staging" / "workbook.xlsx"; }

    // A link under a plain name to `input`, for an input whose path the office cannot save
    // from (see office::isUtf8); replaces the previous one.
    std::filesystem::path linkTo(const std::filesystem::path& input) const;

  private:
    std::filesystem::path path_;
};

}  // namespace tabulon::automation
