#include "commands.h"

#include <array>

namespace tabulon::cli {

std::span<const Command> commands() {
    static const std::array<Command, 0> table{};
    return table;
}

}  // namespace tabulon::cli
