#pragma once
// The office side of tabulon-office: one LibreOffice process with a private profile, reached
// through a UNO pipe connection, and the one workbook it has open.

#include <sys/types.h>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <stdexcept>
#include <string>

namespace tabulon::office {

// No office on this machine.
class OfficeMissing : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A request that failed; the text is the cause shown to the user.
class RequestFailed : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The office can no longer be reached; the helper ends so that the program starts a new one.
class OfficeLost : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class OfficeSession {
  public:
    // Starts the office with the profile at `profileUrl`, listening on the pipe `pipeName`, and
    // connects to it. Throws OfficeMissing or RequestFailed.
    OfficeSession(const std::string& profileUrl, const std::string& pipeName);
    ~OfficeSession();
    OfficeSession(const OfficeSession&) = delete;
    OfficeSession& operator=(const OfficeSession&) = delete;

    // Marks the profile as started by this version of the office; true when it was not yet (a
    // fresh profile, or one of another version). On an unmarked profile the office runs its
    // graphics self-tests at every start, most of a second; it marks the profile itself only
    // from a start centre or document window, which a headless office never shows. Throws
    // css::uno::Exception when the office's configuration cannot be changed.
    bool settleProfile();
    // Loads a workbook hidden, read-only, with macros never run and links not updated, and
    // keeps it only when it was read as an Excel workbook.
    void open(const std::string& path);
    // Stores the open workbook as an Open XML workbook at `path`.
    void store(const std::string& path);
    void close();
    // Terminates the office and waits for it to end (kills it after a while).
    void terminate();

  private:
    void startOffice();
    void connect();
    css::uno::Reference<css::lang::XComponent> document() const;

    std::string profileUrl_;
    std::string pipeName_;
    pid_t office_ = -1;
    css::uno::Reference<css::uno::XComponentContext> context_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
    css::uno::Reference<css::lang::XComponent> document_;
};

}  // namespace tabulon::office
