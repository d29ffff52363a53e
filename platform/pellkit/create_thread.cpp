/*
 * Hands `work` to a detached thread that nobody can join.
 */
#include <thread>

#include "pellkit.h"

namespace tabulon::pellkit {

void create_thread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace tabulon::pellkit
