/*
 * Works out, without calling Windows, what a call by name passes to IDispatch and how its result
 * code is judged. dispatchNames() and dispatchArguments() must list the named arguments in the
 * same order, since the caller pairs the looked-up IDs with the values by position.
 */
#include "dispatch_plan.h"

#include <algorithm>
#include <cstdio>

namespace tabulon::automation {

std::vector<std::string> dispatchNames(const DispatchCall& call) {
    std::vector<std::string> names{call.member};
    for (const NamedArgument& arg : call.named) names.push_back(arg.name);
    return names;
}

// With positional a, b and named x the result is x, b, a. The pointers lead into `call`, which has
// to outlive them.
std::vector<const DispatchValue*> dispatchArguments(const DispatchCall& call) {
    std::vector<const DispatchValue*> args;
    for (const NamedArgument& arg : call.named) args.push_back(&arg.value);
    for (auto it = call.positional.rbegin(); it != call.positional.rend(); ++it)
        args.push_back(&*it);
    return args;
}

std::string comErrorText(const std::string& description, std::uint32_t hresult) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hresult));
    std::string text = description;
    // System messages end in a line break: "Access is denied.\r\n" with 0x80070005 becomes "Access
    // is denied. (0x80070005)".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? code : text + " (" + code + ")";
}

DispatchCall workbooksOpenCall(const std::string& path) {
    const MissingArgument missing;
    return {
        "Open",
        {path, std::int32_t{0}, true, missing, std::string(kDummyOpenPassword),
         std::string(kDummyOpenPassword), true, missing, missing, missing, false, missing, false},
        {}};
}

bool isBusyAnswer(std::uint32_t hresult) {
    return hresult == 0x8001010Au || hresult == 0x80010001u || hresult == 0x800AC472u;
}

std::chrono::milliseconds busyRetryDelay(int attempt) {
    const std::chrono::milliseconds longest{2000};
    std::chrono::milliseconds delay{100};
    // Attempts 0 to 4 give 100, 200, 400, 800 and 1600 ms; the next reaches 3200 and is cut to
    // 2000. Stopping there keeps a high attempt number from overflowing the delay.
    for (int i = 0; i < attempt && delay < longest; ++i) delay *= 2;
    return std::min(delay, longest);
}

bool isApplicationGone(std::uint32_t hresult) {
    switch (hresult) {
        case 0x80010108u:  // RPC_E_DISCONNECTED: the object invoked has disconnected
        case 0x800706BAu:  // RPC_S_SERVER_UNAVAILABLE: the RPC server is unavailable
        case 0x800706BEu:  // RPC_S_CALL_FAILED: the remote procedure call failed
        case 0x800706BFu:  // RPC_S_CALL_FAILED_DNE: failed and did not execute
        case 0x80010105u:  // RPC_E_SERVERFAULT: the server threw an exception
        case 0x800401FDu:  // CO_E_OBJNOTCONNECTED: the object is not connected to the server
            return true;
        // Success codes and refusals by a running application end up here.
        default:
            return false;
    }
}

}  // namespace tabulon::automation
