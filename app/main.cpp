#include <iostream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "compiler/roles.h"
#include "compiler/value.h"

int main(int argc, char** argv) {
  if (!zpx::app::start_up(std::cerr)) return 1;
  zpx::compiler::Profile profile;
  for (const auto& role : zpx::compiler::roles_of(profile)) {
    std::cout << "  " << zpx::display_text(role.icon) << " " << zpx::display_text(role.name) << " ("
              << role.domain << ") — " << role.skills.size() << "스킬\n";
  }
  (void)argc;
  (void)argv;
  return 0;
}
