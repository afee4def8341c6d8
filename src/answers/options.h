#pragma once
// The words of a command: the one-shot subcommands and `serve` (the program hopwise-serve) with their options in
// one table, read without any global state. Each subcommand lists the options it takes; each option has one rule
// (its value and its help text). The help, the manual page and the completion are made from it.
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hopwise::answers {

// A command line that cannot be used: one line naming the problem, exit status 2.
// Control characters in it (in a value it quotes) are written out as \xNN.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message);
};

struct OptionRule {
  std::string_view name;       // the long name without its dashes ("freq")
  std::string_view valueName;  // what the value is called in the help ("F"); empty for an option without one
  std::string help;            // one or more lines, the first beside the option
  std::string_view only = {};  // a subcommand for which this rule replaces the general one of the name
};

struct SubcommandRule {
  std::string_view name;
  std::string_view summary;               // one line for the program's help
  std::string_view synopsis;              // after "hopwise <name> "
  std::string description;                // what the answer holds, one or more lines
  std::vector<std::string_view> options;  // the options it takes, in the order of its help
  std::string notes;                      // lines after the options; may be empty
  std::string_view operand = {};          // the one word it takes that is no option ("FILE"); empty: none
};

[[nodiscard]] std::span<const OptionRule> OptionRules();
[[nodiscard]] std::span<const SubcommandRule> SubcommandRules();
// The rule of an option of a subcommand: its own rule of the name, else the general one.
[[nodiscard]] const OptionRule* FindOption(std::string_view name, std::string_view subcommand);
[[nodiscard]] const SubcommandRule* FindSubcommand(std::string_view name);
// Whether the subcommand takes the option.
[[nodiscard]] bool Takes(const SubcommandRule& subcommand, std::string_view name);

// One option as given: its rule's name and its value ("" for an option without one).
struct GivenOption {
  std::string_view name;
  std::string value;
};

struct CommandLine {
  const SubcommandRule* subcommand = nullptr;
  bool help = false;               // -h or --help was given (anywhere)
  std::vector<GivenOption> given;  // in the order of the command line, up to the first word that is a problem
  std::optional<std::string> operand;  // the word that is no option, for a subcommand that takes one
  std::string problem;             // what is wrong with that word (empty when none is)

  [[nodiscard]] bool Has(std::string_view name) const;
  // The value of the option; nullptr when it was not given.
  [[nodiscard]] const std::string* Value(std::string_view name) const;
};

// Reads `words` (the subcommand, then its arguments). "--name VALUE", "--name=VALUE" and, for help, "-h" are
// understood; a value is the next word whatever it starts with (so "--tx -33.9,151.2" works). Reading stops at
// the first word that is a problem (an option the subcommand does not take, one given twice, a missing value, a
// word that is not an option beyond the subcommand's operand), which `problem` names, so that the values before it
// can be checked first. Throws UsageError only for an unknown subcommand. With -h or --help anywhere nothing else
// is read.
[[nodiscard]] CommandLine ReadCommandLine(std::span<const std::string> words);

// The help of a subcommand: usage, description, its options and the notes, from the table.
[[nodiscard]] std::string SubcommandHelp(const SubcommandRule& subcommand);

// What a PLACE may be (the notes of every subcommand with --tx or --rx).
[[nodiscard]] std::string_view PlaceHelp();

// The usage of the program as a whole (hopwise --help).
[[nodiscard]] std::string ProgramHelp();

}  // namespace hopwise::answers
