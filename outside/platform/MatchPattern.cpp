#include "outside/platform/MatchPattern.h"

#include <string_view>

bool MatchPattern(const char* text, const char* pattern)
{
    if (!text || !pattern)
        return false;
    std::string_view t(text), p(pattern);
    size_t ti = 0, pi = 0;
    size_t starPattern = std::string_view::npos; // pattern position behind the last "$" run
    size_t starText = 0; // text position that run is matched up to
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == '$') {
            // A "?" inside a run of "$" counts for nothing.
            while (pi < p.size() && (p[pi] == '$' || p[pi] == '?'))
                ++pi;
            if (pi == p.size())
                return true;
            starPattern = pi;
            starText = ti;
        } else if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
            ++ti;
            ++pi;
        } else if (starPattern != std::string_view::npos) {
            // Let the last "$" take one more character and try again.
            pi = starPattern;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // Past the end of the text only "$" and "?" still match.
    while (pi < p.size() && (p[pi] == '$' || p[pi] == '?'))
        ++pi;
    return pi == p.size();
}
