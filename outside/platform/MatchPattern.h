#pragma once

// Fax number patterns, as [Simulator] rules and the number checks write them: "?" matches any
// one character (and nothing past the end of the text), "$" any run of characters, including
// none.
bool MatchPattern(const char* text, const char* pattern);
