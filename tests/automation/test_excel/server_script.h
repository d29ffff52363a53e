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
//
// Further lines of fail.txt model what a real Excel or WPS does (notes/excel-com.md):
//   "busy MEMBER N"      the first N calls of MEMBER answer RPC_E_SERVERCALL_RETRYLATER;
//   "protected TAIL"     Open of a matching file shows the password box, which nobody answers,
//                        unless a Password is passed (then it fails: wrong password);
//   "hang MEMBER [TAIL]" the matching calls never return;
//   "appending SaveAs"   SaveAs appends ".xlsx" to a name that does not end in it;
//   "empty SaveAs"       SaveAs reports success and writes nothing;
//   "creation-error HEX" the Application object is not created: CreateInstance fails with HEX;
//   "running"            the process was running before the caller asked for it, with a
//                        workbook of the user's open (Workbooks.Count 1, UserControl true).
// A call that never returns ends the process after kStuckMs at the latest ("stuck" in the log),
// so that a test of a client without a time limit ends too. Open and SaveAs refuse a path
// longer than 218 characters or holding "[" or "]", as Excel does.

#include <filesystem>
#include <map>
#include <string>

namespace tabulon::testexcel {

class ServerScript {
  public:
    explicit ServerScript(std::filesystem::path session) : session_(std::move(session)) {}

    // Appends `entry` to the log, then answers whether fail.txt refuses it.
    bool record(const std::string& member, const std::string& argument = "");

    // fail.txt has the line "KEYWORD" or "KEYWORD TAIL" where `argument` ends with TAIL.
    bool has(const std::string& keyword, const std::string& argument = "") const;

    // The rest of the line "KEYWORD REST", or "" when there is none.
    std::string valueOf(const std::string& keyword) const;

    // For a line "busy MEMBER N": true for the first N calls of MEMBER in this process.
    bool busy(const std::string& member);

    std::filesystem::path preparedWorkbook() const { return session_ / "prepared.xlsx"; }

  private:
    bool refuses(const std::string& member, const std::string& argument) const;

    std::filesystem::path session_;
    std::map<std::string, int> busyAnswered_;
};

// How long a call that never returns holds the process before it ends.
inline constexpr unsigned long kStuckMs = 30000;

}  // namespace tabulon::testexcel
