#pragma once

#include <sstream>
#include <string>
#include <vector>

// A text's lines, without their LF; a last line without one counts too.
inline std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream Stream(Text);
  for (std::string Line; std::getline(Stream, Line);) {
    Lines.push_back(Line);
  }
  return Lines;
}
