// How the lab tools answer an argument they do not take, before they touch anything: a person who
// asks one for help, or mistypes an option, must not have it taken for a name, an address or a
// number, and find an identity or a store written into his own home.
#pragma once

#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>

namespace quillet {

class labToolUsage {
 public:
  // "--help" or "-h": the person asks for the usage.
  static bool isHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }
  // Begins with "-": no name, address, number, folder or mode that a lab tool takes does.
  static bool isOption(std::string_view argument) {
    return !argument.empty() && argument.front() == '-';
  }
  // Prints `usage` (one or more whole lines) for `argument`, which the tool does not take, and
  // gives the tool's exit status: 0 when help was asked for (the usage on standard output), 2
  // otherwise (on standard error).
  static int refuse(std::string_view argument, const char* usage) {
    const bool help = isHelp(argument);
    std::fputs(usage, help ? stdout : stderr);
    return help ? 0 : 2;
  }
  // For a tool none of whose arguments from the first to `last` (all of them unless told) begins
  // with "-": at the first that does, prints `usage` and gives the exit status as `refuse` does;
  // nothing when none does.
  static std::optional<int> check(int argc, char** argv, const char* usage, int last = INT_MAX) {
    for (int i = 1; i < argc && i <= last; ++i)
      if (isOption(argv[i])) return refuse(argv[i], usage);
    return std::nullopt;
  }
};

}  // namespace quillet
