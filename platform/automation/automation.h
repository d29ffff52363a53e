#pragma once
// The spreadsheet-application automation layer: an application object created from a ProgID,
// with the few members of the Excel object model that the XLS to XLSX conversion calls by name.
// A backend serves one platform (COM on Windows, LibreOffice Calc on Linux); tests pass a
// scripted one. Paths are paths; every text is UTF-8.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "output_error.h"

namespace tabulon::automation {

// What failed; the cause text says why.
enum class Failure {
    ThreadSetup,   // the thread's automation apartment (CoInitialize)
    NotInstalled,  // no application answers to the ProgID
    StartFailed,   // the application exists but could not be started or reached
    Property,      // Visible, DisplayAlerts
    Open,          // Workbooks.Open
    Save,          // Workbook.SaveAs
    Close,         // Workbook.Close
    Quit,          // Application.Quit
};

// A failed automation call: "our message: the application's or system's message". A save
// that the system refused says why in writeFault().
class AutomationError : public std::runtime_error {
  public:
    // `applicationStopped`: the application itself ended or stopped answering during the call
    // (its process died, it hung past its time limit, the connection to it broke), which says
    // nothing about the file in work.
    AutomationError(Failure failure, const std::string& ourMessage,
                    const std::string& systemMessage, bool applicationStopped = false,
                    output::WriteFault writeFault = output::WriteFault::Other);
    Failure failure() const { return failure_; }
    bool applicationStopped() const { return applicationStopped_; }
    output::WriteFault writeFault() const { return writeFault_; }

  private:
    Failure failure_;
    bool applicationStopped_;
    output::WriteFault writeFault_;
};

// The Excel object model's FileFormat code of the Open XML workbook format (.xlsx).
inline constexpr int kOpenXmlWorkbook = 51;

// An open workbook (the object Workbooks.Open returns).
class Workbook {
  public:
    virtual ~Workbook() = default;
    // SaveAs(fileName, FileFormat:=fileFormat). Throws AutomationError (Failure::Save).
    virtual void saveAs(const std::filesystem::path& path, int fileFormat) = 0;
    // Close(). Throws AutomationError (Failure::Close).
    virtual void close() = 0;
};

// The application's top-level object.
class Application {
  public:
    // Releasing the object without quit() leaves no process of ours behind either.
    virtual ~Application() = default;
    // The properties Visible and DisplayAlerts. Throw AutomationError (Failure::Property).
    virtual void setVisible(bool visible) = 0;
    virtual void setDisplayAlerts(bool displayAlerts) = 0;
    // Workbooks.Open(path), with macros never run and links not updated.
    // Throws AutomationError (Failure::Open).
    virtual std::unique_ptr<Workbook> openWorkbook(const std::filesystem::path& path) = 0;
    // Application.Quit. Throws AutomationError (Failure::Quit).
    virtual void quit() = 0;
};

// Creates application objects; also owns the per-thread apartment that they live in.
class Backend {
  public:
    virtual ~Backend() = default;
    // CoInitialize / CoUninitialize of the calling thread; each initializeThread() that
    // returned is matched by exactly one uninitializeThread(). Throws Failure::ThreadSetup.
    virtual void initializeThread() = 0;
    virtual void uninitializeThread() = 0;
    // The application object registered under `progId`, to be released before the backend.
    // Throws Failure::NotInstalled or Failure::StartFailed.
    virtual std::unique_ptr<Application> createApplication(const std::string& progId) = 0;
    // How many application objects may serve one run at once, each driven from a thread of its
    // own that sets up no apartment: 1 where an object is bound to the apartment that created
    // it (COM).
    virtual std::size_t instancesAtOnce() const { return 1; }
    // The threads each application object of the coming run may keep busy: the run's cores
    // shared among the objects it starts, set before it starts them. A backend whose
    // application works on threads of its own keeps it to them.
    virtual void setThreadsPerApplication(std::size_t threads) { (void)threads; }
    // Lines to show under the missing-application message after the last creation failed
    // (empty, or text starting with a line break).
    virtual std::string missingApplicationNote(const AutomationError& lastFailure) const = 0;
};

// Longest wait for one call (Open, SaveAs, Close) on a workbook of up to 10 MB; see
// officeCallTimeout for larger ones.
inline constexpr std::chrono::seconds kDefaultOfficeTimeout{120};

// The backend of the platform the program runs on. `officeTimeout` bounds the calls where the
// backend can watch them (LibreOffice's helper process); COM calls on Windows are synchronous
// and wait for the application.
std::unique_ptr<Backend> makeSystemBackend(
    std::chrono::seconds officeTimeout = kDefaultOfficeTimeout);

// Removes what the offices of this process keep outside the save folder (LibreOffice's private
// folders and pipes in the temporary folder; nothing on Windows), once they have been ended
// (output::undoWorkInProgress) and the process is about to end in the middle of a run. Never
// throws.
void removeOfficeFilesOfThisProcess() noexcept;

}  // namespace tabulon::automation
