/*
 * Runs the pack command on the arguments after the program name, using the standard streams.
 */
#include "stock/pack_command.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return hm::runPackCommand(args, std::cin, std::cout, std::cerr);
}
