// A session manager for run_under_valgrind.sh: prints the address for SESSION_MANAGER, then
// answers orders read from stdin, one a line:
//   registered  prints "registered" once a client has registered and set its properties
//   die         sends Die to every client and prints "gone" once they have hung up
// Each answer is "timed out" instead if nothing happens within a minute.
#include <cstdio>
#include <iostream>
#include <string>

#include "harness/SessionManager.h"
#include "harness/Wait.h"

int main() {
  screen::SessionManager manager;
  std::printf("%s\n", manager.Address().c_str());
  std::fflush(stdout);
  const auto answer = [](bool happened, const char* what) {
    std::printf("%s\n", happened ? what : "timed out");
    std::fflush(stdout);
  };
  for (std::string order; std::getline(std::cin, order);) {
    if (order == "registered") {
      answer(screen::WaitUntil([&] {
               const auto clients = manager.Clients();
               return !clients.empty() && clients[0].properties.size() >= 5;
             }),
             "registered");
    } else if (order == "die") {
      manager.Die();
      answer(screen::WaitUntil([&] {
               for (const auto& client : manager.Clients())
                 if (!client.gone) return false;
               return true;
             }),
             "gone");
    }
  }
}
