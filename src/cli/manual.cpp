/*
 * Builds two texts as strings, a man page and a bash completion script, and leaves writing them to
 * the caller. Both walk the same SubcommandRules table and look up each option with FindOption, so
 * a subcommand or option added there shows up in both. The man page mixes raw macro lines with
 * text that has passed through Roff or Paragraph; the completion script is plain shell text with
 * the table's words inserted into it.
 */
#include "cli/manual.h"

#include <set>
#include <vector>

#include "answers/options.h"

namespace hopwise::cli {
namespace {

using answers::FindOption;
using answers::OptionRule;
using answers::PlaceHelp;
using answers::SubcommandRule;
using answers::SubcommandRules;

// Text as man(7) takes it: backslashes and dashes escaped, no line starting with a control character.
std::string Roff(std::string_view text) {
  // The start of the text counts as a line start, because callers often insert the result right
  // after a newline. Elsewhere the extra guard does no harm, since it prints nothing.
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    // man would take such a line as a macro and drop it from the page. A line ".TP" becomes
    // "\&.TP", where "\&" has no width.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // A bare dash may be set as a typographic hyphen; "\-" stays a minus sign, so options copied
      // from the page still work in a shell.
      out += "\\-";
    } else {
      out += c;
    }
  }
  return out;
}

// Lines of a help text joined into one paragraph (man fills them itself).
std::string Paragraph(std::string_view text) {
  // Line breaks must go before Roff runs, so only the first character of the paragraph can need
  // the line-start guard. An empty text gives a lone newline.
  std::string out;
  for (const char c : text) out += c == '\n' ? ' ' : c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return Roff(out) + "\n";
}

std::string OptionItem(const OptionRule& rule) {
  // .BI alternates bold and italic between its arguments, so an option with a value prints its
  // name bold and the value italic. A name tx with the value PLACE gives .BI \-\-tx " PLACE"; the
  // quotes keep the space that would otherwise be lost between the two.
  std::string out = ".TP\n" + std::string(rule.valueName.empty() ? ".B" : ".BI") + " \\-\\-" + Roff(rule.name);
  if (!rule.valueName.empty()) out += " \" " + Roff(rule.valueName) + "\"";
  return out + "\n" + Paragraph(rule.help);
}

// The words an option's value may be, for the completion ("" when it is free text or a file).
std::string ValueWords(std::string_view valueName) {
  // The bar is the only sign of a fixed choice: "text|csv|json" gives "text csv json", while a
  // single word such as FILE gives an empty result.
  if (valueName.find('|') == std::string_view::npos) return "";
  std::string words(valueName);
  for (char& c : words) c = c == '|' ? ' ' : c;
  return words;
}

}  // namespace

std::string ManualPage(std::string_view version) {
  std::string out;
  out += ".TH HOPWISE 1 \"\" \"hopwise " + Roff(version) + "\" \"User Commands\"\n";
  out += ".SH NAME\nhopwise \\- predicts HF sky\\-wave radio propagation between two places on Earth\n";
  out += ".SH SYNOPSIS\n.B hopwise\n.br\n.B hopwise\n.RB [ \\-\\-help | \\-\\-version ]\n";
  for (const SubcommandRule& rule : SubcommandRules()) {
    // The synopsis gets a line of its own, so Roff's line-start guard applies to its first
    // character.
    out += ".br\n.B hopwise " + Roff(rule.name) + "\n" + Roff(rule.synopsis) + "\n";
  }
  out += ".SH DESCRIPTION\n";
  out += Paragraph(
      "Without arguments hopwise runs the interactive program: on a terminal of at least 80 by 25 characters it "
      "asks for the two locations, the date, short or long path and the solar activity, and gives MUF tables, "
      "MUFs per hop, a ray-tracing or zone-method path prediction and sun and grayline times. When standard "
      "input or output is not a terminal, each answer is read as the next line of standard input and the screens "
      "are written to standard output, one form feed per cleared screen.");
  out += ".PP\n" + Paragraph(
                       "The subcommands answer from options at once, as report text, CSV or JSON, for scripts, cron "
                       "jobs and web pages; hopwise serve shows them as a local web page.");
  out += ".SH SUBCOMMANDS\n";
  for (const SubcommandRule& rule : SubcommandRules()) {
    out += ".SS \"hopwise " + Roff(rule.name) + "\"\n" + Paragraph(rule.description);
    // The result is dereferenced directly, so each name in rule.options must be one that
    // FindOption knows for this subcommand.
    for (const std::string_view name : rule.options) out += OptionItem(*FindOption(name, rule.name));
    if (!rule.notes.empty()) out += ".PP\n" + Paragraph(rule.notes);
  }
  out += ".SH PLACES\n" + Paragraph(PlaceHelp());
  out += ".SH STATION FILE\n";
  out += Paragraph(
      "$XDG_CONFIG_HOME/hopwise/station.toml, else ~/.config/hopwise/station.toml, holds what an operator would "
      "type for every command; options given on the command line override it, and HOPWISE.QTH in the working "
      "folder remains the fallback for the transmitter. hopwise never writes it. A file that cannot be read is "
      "reported with its line, and the command ends with status 2. hopwise station shows what is in effect.");
  out += ".PP\n.nf\n";
  // Roff rather than Paragraph, because the line breaks of the sample must survive; .nf before it
  // and .fi after it switch line filling off and on again.
  out += Roff(
      "name = \"G4ABC\"          # name or call of the transmitter\n"
      "location = \"IO91wm\"     # a PLACE\n"
      "antenna = \"horizontal\"  # horizontal, vertical or isotropic\n"
      "height_m = 15\n"
      "gain_dbd = 6\n"
      "power_kw = 0.4\n"
      "[receivers]\n"
      "vk = \"QF56\"             # hopwise bands --rx vk\n"
      "w1 = \"FN31pr,Boston\"\n");
  out += ".fi\n";
  out += ".SH ENVIRONMENT\n";
  out += ".TP\n.B HOPWISE_DATE\n" + Paragraph("YYYY-MM-DD replaces the system date as today's date.");
  out += ".TP\n.B HOPWISE_PRINTER\n" + Paragraph("the file or device that printed reports go to (else HOPWISE.PRN).");
  out += ".TP\n.B HOPWISE_THREADS\n" +
         Paragraph("threads of the band chart and the map (1: none; default: as many as the work is worth).");
  out += ".TP\n.B NO_COLOR\n" + Paragraph("when set and not empty, the terminal charts use plain characters.");
  out += ".TP\n.B TZ\n" + Paragraph("the time zone of \\-\\-local\\-time (else the system's).");
  out += ".TP\n.B XDG_CONFIG_HOME, HOME\n" + Paragraph("where the station file is looked for.");
  out += ".SH FILES\n.TP\n.B HOPWISE.QTH\n" +
         Paragraph("the transmitter location kept by the interactive program, in the working folder.");
  out += ".SH EXIT STATUS\n" +
         Paragraph(
             "0 on success; 2 for a one-shot command that cannot be answered (one line on standard error "
             "says why); 1 for an interactive or scripted session that ends in a failure.");
  out += ".SH EXAMPLES\n.nf\n";
  out += Roff("hopwise bands --tx JO01 --rx FN31pr --ssn 105 --svg chart.svg\n");
  out += Roff("hopwise predict --rx vk --band 20m --from 6 --to 12\n");
  out += Roff("hopwise muf --tx 48.4N,123.3W,Victoria --rx 51.5N,0.1W,London --date 1990-06-21 --format csv\n");
  out += ".fi\n";
  return out;
}

std::string BashCompletion() {
  std::string subcommands;
  // The space after each name also separates the last one from "--help" in the word list below.
  for (const SubcommandRule& rule : SubcommandRules()) subcommands += std::string(rule.name) + " ";
  std::string out =
      "# bash completion for hopwise\n"
      "_hopwise() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} options=\"\" values=\"\"\n"
      "  if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
      "    COMPREPLY=($(compgen -W \"" +
      subcommands +
      "--help --version\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  case ${COMP_WORDS[1]} in\n";
  for (const SubcommandRule& rule : SubcommandRules()) {
    // Each subcommand becomes one arm of the outer case, holding its option list and an inner case
    // on the previous word.
    out += "    " + std::string(rule.name) + ") options=\"";
    for (const std::string_view name : rule.options) out += "--" + std::string(name) + " ";
    out += "-h\"\n      case $prev in\n";
    for (const std::string_view name : rule.options) {
      const OptionRule& option = *FindOption(name, rule.name);
      // An option without a value gets no inner arm, so the word after it is completed as another
      // option.
      if (option.valueName.empty()) continue;
      // The band names are listed here because they replace whatever ValueWords would derive from
      // the option's value name.
      const std::string words =
          name == "band" ? std::string("160m 80m 60m 40m 30m 20m 17m 15m 12m 10m") : ValueWords(option.valueName);
      if (!words.empty()) {
        // Only this arm goes on to the end of the function, where a filled values list wins over
        // the options.
        out += "        --" + std::string(name) + ") values=\"" + words + "\" ;;\n";
      } else if (option.valueName == "FILE") {
        out += "        --" + std::string(name) + ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
      } else {
        // Free text has nothing to offer; returning here keeps option names from being suggested
        // as the value.
        out += "        --" + std::string(name) + ") return ;;\n";
      }
    }
    // A subcommand with an operand also completes file names, but a word starting with a dash
    // still reaches the option list.
    out += rule.operand.empty() ? "      esac ;;\n"
                                : "      esac\n      if [[ $cur != -* ]]; then COMPREPLY=($(compgen -f -- \"$cur\")); return; fi ;;\n";
  }
  out +=
      "  esac\n"
      "  if [ -n \"$values\" ]; then\n"
      "    COMPREPLY=($(compgen -W \"$values\" -- \"$cur\"))\n"
      "  else\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -F _hopwise hopwise\n";
  return out;
}

}  // namespace hopwise::cli
