#pragma once
// The Excel object model's Application and Workbook served by one office: Open, SaveAs and
// Close become requests to its helper, and a saved workbook is staged in the office's private
// folder before it is moved to the path asked for. An office that stopped is started afresh at
// the next Open, on the profile its predecessor left.

#include <chrono>
#include <memory>
#include <string>

#include "automation.h"
#include "office_helper.h"
#include "office_private_folder.h"

namespace tabulon::automation {

struct LibreOfficeOptions;
class OfficeProfileSupply;

class OfficeApplication : public Application {
  public:
    // Starts the office. Throws AutomationError when it does not start.
    OfficeApplication(const LibreOfficeOptions& options, OfficeProfileSupply& profiles);

    // The office runs headless and answers every question itself (Abort); neither can change.
    void setVisible(bool visible) override;
    void setDisplayAlerts(bool displayAlerts) override;

    std::unique_ptr<Workbook> openWorkbook(const std::filesystem::path& file) override;
    void quit() override;

    // The open workbook's SaveAs and Close.
    void saveAs(const std::filesystem::path& path, int fileFormat);
    void close();

  private:
    std::unique_ptr<OfficeHelper> start();
    OfficeHelper& live(Failure failure, const std::string& what);

    const LibreOfficeOptions& options_;
    OfficeProfileSupply& profiles_;
    OfficePrivateFolder folder_;
    std::unique_ptr<OfficeHelper> helper_;
    std::chrono::milliseconds fileTimeout_;
};

}  // namespace tabulon::automation
