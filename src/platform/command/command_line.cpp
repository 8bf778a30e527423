#include "platform/command/command_line.h"

#include "platform/ascii.h"

namespace ombrelix::platform::command {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The null device under the names DOS accepts for it.
bool names_null_device(std::string_view target) {
  const std::string name = ascii_upper(target);
  return name == "NUL" || name == "NUL:";
}

// Splits the line into words and ">" / ">>" markers. A word ends at a blank or a ">"
// outside quotes; quotes group blanks into a word and are dropped.
struct Token {
  std::string text;
  bool is_redirect = false;
  bool append = false;
};

bool tokenize(std::string_view text, std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_blank(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '>') {
      const bool append = i + 1 < text.size() && text[i + 1] == '>';
      tokens.push_back({">", true, append});
      i += append ? 2 : 1;
      continue;
    }
    Token word;
    bool quoted = false;
    while (i < text.size() && (quoted || (!is_blank(text[i]) && text[i] != '>'))) {
      if (text[i] == '"') {
        quoted = !quoted;
      } else {
        word.text += text[i];
      }
      ++i;
    }
    if (quoted)
      return false;
    tokens.push_back(std::move(word));
  }
  return true;
}

// DOS lets switches stick to the command word ("dir/w"); the word ends before a "/".
void take_command_word(std::string_view word, CommandLine& line) {
  const std::size_t slash = word.find('/');
  if (slash != std::string_view::npos && slash > 0) {
    line.arguments.emplace_back(word.substr(slash));
    word = word.substr(0, slash);
  }
  line.word = ascii_upper(word);
}

}  // namespace

CommandLine parse_command_line(std::string_view text) {
  CommandLine line;
  std::vector<Token> tokens;
  if (!tokenize(text, tokens)) {
    line.malformed = true;
    return line;
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].is_redirect) {
      if (i + 1 >= tokens.size() || tokens[i + 1].is_redirect) {
        line.malformed = true;
        return line;
      }
      const std::string& target = tokens[++i].text;
      line.redirection.append = tokens[i - 1].append;
      if (names_null_device(target)) {
        line.redirection.kind = Redirection::Kind::nul;
        line.redirection.target.clear();
      } else {
        line.redirection.kind = Redirection::Kind::file;
        line.redirection.target = target;
      }
    } else if (line.word.empty() && line.arguments.empty()) {
      take_command_word(tokens[i].text, line);
    } else {
      line.arguments.push_back(tokens[i].text);
    }
  }
  return line;
}

}  // namespace ombrelix::platform::command
