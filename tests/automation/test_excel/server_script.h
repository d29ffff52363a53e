#pragma once
// What the test automation server is told and what it tells back, through files in its session
// folder: "fail.txt" names the calls to refuse, "calls.log" receives one line per call, and
// "prepared.xlsx" is the workbook saved for an input that is not an Open XML workbook itself.
//
// A log line is a member and its argument: "Visible=0", "DisplayAlerts=0",
// "AutomationSecurity=3", "Workbooks", "Open <path>", "FileFormat", "SaveAs FileFormat=51 <path>",
// "Close" (or "Close SaveChanges=0"), "Application", "Quit"; or an event of the server process:
// "start", "create" (an Application object asked for), "timeout" (it ended on its own), "exit".
// A line of fail.txt is a member or "create" ("SaveAs"), which refuses every call of it, or a
// member and a tail ("Open b.XLS"), which refuses the calls whose argument ends with the tail.

#include <filesystem>
#include <string>

namespace tabulon::testexcel {

class ServerScript {
  public:
    explicit ServerScript(std::filesystem::path session) : session_(std::move(session)) {}

    // Appends `entry` to the log, then answers whether fail.txt refuses it.
    bool record(const std::string& member, const std::string& argument = "");

    std::filesystem::path preparedWorkbook() const { return session_ / "prepared.xlsx"; }

  private:
    bool refuses(const std::string& member, const std::string& argument) const;

    std::filesystem::path session_;
};

}  // namespace tabulon::testexcel
