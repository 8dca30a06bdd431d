#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Terminal columns that UTF-8 Text takes: one a character, two for Hangul and other wide East
// Asian characters.
std::size_t DisplayWidth(std::string_view Text);

// Text's first characters that take at most Width terminal columns; never half a character.
std::string CutToWidth(std::string_view Text, std::size_t Width);

// Rows of cells as lines of text, each column as wide as its widest cell (in terminal columns)
// and two spaces apart, no spaces at a line's end. The first row is usually the titles.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& Rows);

// The widest line of Text, in terminal columns.
std::size_t WidestLine(std::string_view Text);

// Each row's figures as "title  value" pairs (Row[i] under Titles[i]), as many to a line as
// Width takes (at least one), every line indented by Indent: a table too wide for the terminal,
// one block a row. The pairs of all rows share one width, so that they line up from block to
// block. Gives each row's lines, each ending in "\n".
std::vector<std::string> StackedPairs(const std::vector<std::string>& Titles,
                                      const std::vector<std::vector<std::string>>& Rows,
                                      std::size_t Width, std::size_t Indent);
