// hopwise-docs: writes the manual page or the bash completion of the program, made from its own tables, to a
// file; the build installs both.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/manual.h"

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  std::string text;
  if (what == "man" && argc == 4) {
    text = hopwise::cli::ManualPage(argv[2]);
  } else if (what == "bash-completion" && argc == 3) {
    text = hopwise::cli::BashCompletion();
  } else {
    std::cerr << "usage: hopwise-docs man VERSION FILE | bash-completion FILE\n";
    return 2;
  }
  std::ofstream out(argv[argc - 1], std::ios::binary | std::ios::trunc);
  out << text;
  out.flush();
  if (!out) {
    std::cerr << "hopwise-docs: cannot write " << argv[argc - 1] << "\n";
    return 1;
  }
  return 0;
}
