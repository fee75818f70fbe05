// Makes the spelling dictionary from a system word list: makeDictionary <word list> <output>.
//
// Only words of ASCII letters and apostrophes are kept. They are written one a line, ordered by
// their lower-case forms and, among equal lower-case forms, by their own bytes, so "Mark" comes
// before "mark"; the checker's search relies on that order and nothing sorts at load time. The
// run fails (and writes nothing) when the list is missing, when some letter A to Z begins no
// word, or when the written order is not the one the checker needs.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool isWordLine(const std::string& line) {
  if (line.empty()) return false;
  for (char c : line) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && c != '\'') return false;
  }
  return true;
}

std::string lowered(const std::string& word) {
  std::string out = word;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Strictly before, in the checker's order.
bool before(const std::string& a, const std::string& b) {
  const std::string la = lowered(a), lb = lowered(b);
  if (la != lb) return la < lb;  // std::string compares unsigned bytes, shorter first on a tie
  return a < b;
}

int fail(const std::string& why) {
  std::cerr << "makeDictionary: " << why << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: makeDictionary <word list> <output>");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    return fail(std::string("cannot read the word list ") + argv[1] +
                " (install the Debian package wamerican: tools/install-deps)");
  }
  std::vector<std::string> words;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isWordLine(line)) words.push_back(line);
  }
  std::sort(words.begin(), words.end(), before);
  words.erase(std::unique(words.begin(), words.end()), words.end());

  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const bool found = std::any_of(words.begin(), words.end(), [letter](const std::string& w) {
      return lowered(w.substr(0, 1)) == std::string(1, letter);
    });
    if (!found) return fail(std::string("no word begins with the letter ") + char(letter - 32));
  }
  for (size_t i = 1; i < words.size(); ++i) {
    if (!before(words[i - 1], words[i]))
      return fail("out of order: \"" + words[i - 1] + "\" before \"" + words[i] + "\"");
  }

  const std::string temporary = std::string(argv[2]) + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& w : words) out << w << '\n';
    if (!out.flush()) return fail(std::string("cannot write ") + temporary);
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0)
    return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
