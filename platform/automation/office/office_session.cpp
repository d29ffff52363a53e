/*
 * Drives one soffice.bin child process over a UNO pipe connection. The constructor checks the
 * installation, forks the office and tries to connect until the pipe answers; after that open
 * loads a workbook into document_, which store and close work on. office_ holds the pid of the
 * running child, or -1 once it has been reaped by waitForOffice. Exceptions from loading, saving
 * or closing become OfficeLost when the office has gone and RequestFailed otherwise, so the caller
 * can tell whether this session can still serve requests.
 */
#include "office_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <cstring>
#include <thread>
#include <vector>

#include "office_protocol.h"

namespace tabulon::office {

namespace uno = css::uno;
using css::beans::PropertyValue;
using rtl::OUString;
using rtl::OUStringToOString;
using uno::Reference;
using uno::UNO_QUERY;
using namespace std::chrono_literals;

namespace {

constexpr const char* kProgramDir = TABULON_OFFICE_PROGRAM_DIR;
// soffice.bin asks once to be started again after it has set up a fresh profile.
constexpr int kRestartRequested = 81;

OUString text(const std::string& utf8) {
    return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string utf8(const OUString& s) { return OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr(); }

PropertyValue property(const char* name, const uno::Any& value) {
    PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

uno::Sequence<PropertyValue> sequence(const std::vector<PropertyValue>& values) {
    return uno::Sequence<PropertyValue>(values.data(), static_cast<sal_Int32>(values.size()));
}

// Every question the office would ask (repair, password, filter options) is answered "Abort".
class AbortEveryQuestion : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
  public:
    // Selects the first continuation that offers an abort and stops there; a request without one
    // returns with nothing selected.
    void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
        const auto continuations = request->getContinuations();
        for (const auto& continuation : continuations) {
            Reference<css::task::XInteractionAbort> abort(continuation, UNO_QUERY);
            if (abort.is()) {
                abort->select();
                return;
            }
        }
    }
};

// nl_langinfo describes the current locale, so the one from the environment is set first. The
// comparison comes before the switch back, because setlocale may overwrite the string behind
// codeset. The process is left in the "C" locale.
bool localeIsUtf8() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    bool utf8Locale = codeset && std::strcmp(codeset, "UTF-8") == 0;
    std::setlocale(LC_ALL, "C");
    return utf8Locale;
}

// The office's exit status once it has ended within `timeout`; -1 while it runs.
int waitForOffice(pid_t pid, std::chrono::milliseconds timeout) {
    // The steady clock keeps a change of the system time from stretching or cutting the wait. The
    // child is checked before the deadline, so even a tiny timeout gets one check: with 10 ms the
    // loop checks, sleeps 20 ms, checks again and returns -1.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // Reaps the child, so its pid must not be waited for again. 128 stands for an end by
        // signal and, below, for a failed waitpid; both count as ended because they are not
        // negative.
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (done < 0) return 128;
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(20ms);
    }
}

}  // namespace

OfficeSession::OfficeSession(const std::string& profileUrl, const std::string& pipeName)
    : profileUrl_(profileUrl), pipeName_(pipeName) {
    // The office alone is not enough: without Calc it reads no workbook at all.
    const std::string office = std::string(kProgramDir) + "/soffice.bin";
    const std::string calcFilters = std::string(kProgramDir) + "/libscfiltlo.so";
    if (access(office.c_str(), X_OK) != 0)
        throw OfficeMissing(office + ": " + std::strerror(errno));
    if (access(calcFilters.c_str(), R_OK) != 0)
        throw OfficeMissing("LibreOffice Calc is not installed: " + calcFilters + ": " +
                            std::strerror(errno));
    // Paths with Chinese characters fail in an office whose locale is not UTF-8.
    if (!localeIsUtf8()) setenv("LC_ALL", "C.UTF-8", 1);
    // The locale variable has to be set before this, since the office inherits the environment at
    // the fork.
    startOffice();
    connect();
}

// Kills without asking, then waits so that no zombie is left. After terminate office_ is -1 and
// nothing happens here.
OfficeSession::~OfficeSession() {
    if (office_ > 0) {
        kill(office_, SIGKILL);
        waitForOffice(office_, 10s);
    }
}

// Also called by connect when the office asks for a restart, with the same profile and pipe name,
// so the URL being resolved stays valid.
void OfficeSession::startOffice() {
    std::string office = std::string(kProgramDir) + "/soffice.bin";
    std::vector<std::string> args = {
        office,
        "--headless",
        "--invisible",
        "--nologo",
        "--nodefault",
        "--norestore",
        "--nolockcheck",
        "-env:UserInstallation=" + profileUrl_,
        "--accept=pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext"};
    // The pointers lead into the strings of args, which must stay unchanged until execv. Building
    // the list before the fork keeps this allocation out of the child.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Taken before the fork so that the child can tell whether its parent has already died. In
    // that case the death signal requested below would never arrive, and the office would be left
    // running alone.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
        throw RequestFailed(std::string("cannot start the office: ") + std::strerror(errno));
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        // With the inherited standard input the office could swallow requests meant for the
        // helper, and its own output would mix with the helper's.
        int null = ::open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(office.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent; connect then sees the office end with status 127.
        _exit(127);
    }
    office_ = pid;
}

// Repeats until the office accepts the connection, ends for good, or the resolver throws something
// other than NoConnectException. That one exception only means that nobody listens on the pipe
// yet.
void OfficeSession::connect() {
    Reference<uno::XComponentContext> local = cppu::defaultBootstrap_InitialComponentContext();
    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
    OUString url = text("uno:pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext");
    for (;;) {
        try {
            context_.set(resolver->resolve(url), uno::UNO_QUERY_THROW);
            desktop_ = css::frame::Desktop::create(context_);
            return;
        } catch (const css::connection::NoConnectException&) {
        }
        // The office accepts within a few tenths of a second on a settled profile.
        int status = waitForOffice(office_, 10ms);
        if (status == kRestartRequested) {
            // The old process has already been reaped by the wait above, so office_ can simply
            // take the new pid.
            startOffice();
        } else if (status >= 0) {
            // The reaped pid may be given to another process, so it must not be kept for a later
            // kill.
            office_ = -1;
            throw RequestFailed("the office ended with status " + std::to_string(status));
        }
    }
}

// Compares the office's own version with the one last recorded in the profile and records the
// current one when they differ. The next start on that profile finds them equal and gets false.
// When the office reports no version there is nothing to record, and the result is false too.
bool OfficeSession::settleProfile() {
    auto provider = css::configuration::theDefaultProvider::get(context_);
    css::beans::NamedValue node(OUString("nodepath"),
                                uno::Any(OUString("/org.openoffice.Setup/Product")));
    uno::Sequence<uno::Any> arguments(1);
    arguments[0] <<= node;
    Reference<css::container::XNameAccess> product(
        provider->createInstanceWithArguments(
            OUString("com.sun.star.configuration.ConfigurationUpdateAccess"), arguments),
        uno::UNO_QUERY_THROW);
    OUString version, lastVersion;
    // An extraction that does not fit leaves the string empty, so a last version never set counts
    // as different.
    product->getByName(OUString("ooSetupVersion")) >>= version;
    product->getByName(OUString("ooSetupLastVersion")) >>= lastVersion;
    if (version.isEmpty() || lastVersion == version) return false;
    Reference<css::container::XNameReplace>(product, uno::UNO_QUERY_THROW)
        ->replaceByName(OUString("ooSetupLastVersion"), uno::Any(version));
    // The replaced value is only pending in the update access until it is committed.
    Reference<css::util::XChangesBatch>(product, uno::UNO_QUERY_THROW)->commitChanges();
    return true;
}

Reference<css::lang::XComponent> OfficeSession::document() const {
    if (!document_.is()) throw RequestFailed("no workbook is open");
    return document_;
}

// Keeps at most one workbook open by closing the previous one first; if that close throws, the new
// file is not loaded.
void OfficeSession::open(const std::string& path) {
    if (document_.is()) close();
    Reference<css::frame::XComponentLoader> loader(desktop_, uno::UNO_QUERY_THROW);
    Reference<css::task::XInteractionHandler> handler(new AbortEveryQuestion);
    auto properties = sequence({
        property("Hidden", uno::Any(true)),
        property("ReadOnly", uno::Any(true)),
        property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
        property("InteractionHandler", uno::Any(handler)),
    });
    Reference<css::lang::XComponent> loaded;
    // DisposedException derives from uno::Exception, so it must be caught first, or a lost office
    // would be reported as an unreadable file.
    try {
        loaded = loader->loadComponentFromURL(text(fileUrlFromPath(path)), OUString("_blank"), 0,
                                              properties);
    } catch (const css::lang::DisposedException& e) {
        throw OfficeLost("the office has ended: " + utf8(e.Message));
    } catch (const uno::Exception& e) {
        throw RequestFailed("the office could not read the file: " + utf8(e.Message));
    }
    // A load can also fail by returning no component, without an exception.
    if (!loaded.is()) throw RequestFailed("the office could not read the file as a workbook");
    // Stored before the checks below, because close works on document_ and has to find a rejected
    // document there.
    document_ = loaded;
    Reference<css::lang::XServiceInfo> info(loaded, UNO_QUERY);
    Reference<css::frame::XModel> model(loaded, UNO_QUERY);
    // Stays empty when the model names no filter, and an empty name is refused below.
    std::string filter;
    if (model.is())
        for (const PropertyValue& arg : model->getArgs())
            if (arg.Name == "FilterName") filter = utf8(arg.Value.get<OUString>());
    // The service alone is not enough: a CSV file can also load as a spreadsheet, and only its
    // filter name gives it away.
    bool spreadsheet =
        info.is() && info->supportsService(OUString("com.sun.star.sheet.SpreadsheetDocument"));
    if (!spreadsheet || !isExcelWorkbookFilter(filter)) {
        close();
        throw RequestFailed("not an Excel workbook (the office read it as \"" + filter + "\")");
    }
}

// storeToURL writes a copy and leaves the loaded document tied to its source, so a workbook opened
// read-only can be stored, and more than once.
void OfficeSession::store(const std::string& path) {
    Reference<css::frame::XStorable> storable(document(), uno::UNO_QUERY_THROW);
    auto properties = sequence({
        property("FilterName", uno::Any(OUString::createFromAscii(kXlsxExportFilter))),
        property("Overwrite", uno::Any(true)),
    });
    try {
        storable->storeToURL(text(fileUrlFromPath(path)), properties);
    } catch (const css::lang::DisposedException& e) {
        throw OfficeLost("the office has ended: " + utf8(e.Message));
    } catch (const uno::Exception& e) {
        throw RequestFailed("the office could not save the workbook: " + utf8(e.Message));
    }
}

// document_ is cleared before the attempt, so a failed close still leaves the session without a
// workbook and the next open does not try it again. The local reference keeps the document alive
// meanwhile.
void OfficeSession::close() {
    Reference<css::lang::XComponent> doc = document();
    document_.clear();
    try {
        // Passing true hands ownership to whoever vetoes the close, who must then close the
        // document later.
        Reference<css::util::XCloseable> closeable(doc, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else
            doc->dispose();
    } catch (const css::lang::DisposedException& e) {
        throw OfficeLost("the office has ended: " + utf8(e.Message));
    } catch (const uno::Exception& e) {
        throw RequestFailed("the office could not close the workbook: " + utf8(e.Message));
    }
}

void OfficeSession::terminate() {
    try {
        if (document_.is()) close();
        if (desktop_.is()) desktop_->terminate();
    } catch (const uno::Exception&) {
        // The bridge goes down while the office ends; it is waited for below either way.
    } catch (const std::exception&) {
    }
    desktop_.clear();
    context_.clear();
    // A negative result means the office still runs after 20 seconds; otherwise it has been reaped
    // and there is nothing to kill.
    if (office_ > 0 && waitForOffice(office_, 20s) < 0) {
        kill(office_, SIGKILL);
        waitForOffice(office_, 10s);
    }
    // Leaves the destructor nothing to do.
    office_ = -1;
}

}  // namespace tabulon::office
