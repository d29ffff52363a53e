#pragma once
// How a call by member name is laid out for IDispatch::Invoke, kept free of Windows types so
// that it can be tested anywhere: GetIDsOfNames is asked for the member and the named
// arguments' names in one go, and DISPPARAMS holds the named arguments first (in the order of
// their DISPIDs), then the positional ones from last to first.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tabulon::automation {

using DispatchValue = std::variant<bool, std::int32_t, std::string>;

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

// True for the codes a call returns when the application's process has ended or cannot be
// reached any more (RPC_E_DISCONNECTED, RPC_S_SERVER_UNAVAILABLE, RPC_S_CALL_FAILED,
// RPC_S_CALL_FAILED_DNE, RPC_E_SERVERFAULT, CO_E_OBJNOTCONNECTED), as opposed to the
// application refusing the call.
bool isApplicationGone(std::uint32_t hresult);

}  // namespace tabulon::automation
