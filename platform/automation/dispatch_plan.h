#pragma once
// How a call by member name is laid out for IDispatch::Invoke, kept free of Windows types so
// that it can be tested anywhere: GetIDsOfNames is asked for the member and the named
// arguments' names in one go, and DISPPARAMS holds the named arguments first (in the order of
// their DISPIDs), then the positional ones from last to first.

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tabulon::automation {

// A positional argument left out before one that is passed: VT_ERROR with DISP_E_PARAMNOTFOUND,
// as VBA passes an omitted optional argument.
struct MissingArgument {
    bool operator==(const MissingArgument&) const = default;
};

using DispatchValue = std::variant<bool, std::int32_t, std::string, MissingArgument>;

struct NamedArgument {
    std::string name;
    DispatchValue value;
};

struct DispatchCall {
    std::string member;
    std::vector<DispatchValue> positional;
    std::vector<NamedArgument> named;
};

// The names to look up: the member first, then each named argument's name.
std::vector<std::string> dispatchNames(const DispatchCall& call);

// The arguments in DISPPARAMS order.
std::vector<const DispatchValue*> dispatchArguments(const DispatchCall& call);

// "description (0x800A03EC)", or the code alone when the application gave no description.
std::string comErrorText(const std::string& description, std::uint32_t hresult);

// Workbooks.Open(path) as a hidden instance with nobody to answer a prompt must call it: links
// not updated, read-only (no write lock, no question about a file in use), a dummy Password and
// WriteResPassword so that a protected workbook fails at once instead of showing the password
// box, the read-only recommendation ignored, no notification list, no recent-files entry.
// Positional, in the object model's order (FileName, UpdateLinks, ReadOnly, Format, Password,
// WriteResPassword, IgnoreReadOnlyRecommended, Origin, Delimiter, Editable, Notify, Converter,
// AddToMru), the ones left out marked missing: every application of the family takes them so.
DispatchCall workbooksOpenCall(const std::string& path);

// The password passed to Open for a workbook that is not protected, which ignores it. It opens
// nothing: a workbook protected with it would be refused by our reader's check first, or fail
// to convert like any other protected one.
inline constexpr const char* kDummyOpenPassword = "tabulon-no-password";

// True for the answers of an application that is busy and asks to be called again
// (RPC_E_SERVERCALL_RETRYLATER, RPC_E_CALL_REJECTED, and Excel's 0x800AC472 while a cell is in
// edit mode or a dialog is up).
bool isBusyAnswer(std::uint32_t hresult);

// How long to wait before calling again after the `attempt`-th busy answer (from 0): 100 ms,
// doubling up to 2 s.
std::chrono::milliseconds busyRetryDelay(int attempt);

// How long busy answers are retried in all before the call counts as failed.
inline constexpr std::chrono::seconds kBusyRetryLimit{60};

// True for the codes a call returns when the application's process has ended or cannot be
// reached any more (RPC_E_DISCONNECTED, RPC_S_SERVER_UNAVAILABLE, RPC_S_CALL_FAILED,
// RPC_S_CALL_FAILED_DNE, RPC_E_SERVERFAULT, CO_E_OBJNOTCONNECTED), as opposed to the
// application refusing the call.
bool isApplicationGone(std::uint32_t hresult);

}  // namespace tabulon::automation
