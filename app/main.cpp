#include <iostream>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/entry.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  if (!zpx::app::start_up(std::cerr)) return 1;
  zpx::app::use_utf8_console();
  return zpx::app::main(zpx::app::command_line_arguments(argc, argv), std::cout, std::cerr);
}
