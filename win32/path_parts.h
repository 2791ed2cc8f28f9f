// The parts of a path, split at its last separator, either kind: for
// narrow (UTF-8) and wide paths alike.
#pragma once

#include <string>

// What follows the last separator; the whole path when it has none.
template <typename Char>
std::basic_string<Char> FileNameOf(const std::basic_string<Char> &path)
{
    const Char separators[] = {Char('\\'), Char('/'), Char(0)};
    const size_t slash = path.find_last_of(separators);
    return slash == std::basic_string<Char>::npos ? path : path.substr(slash + 1);
}

// Up to and with the last separator; empty for a bare name.
template <typename Char>
std::basic_string<Char> FolderOf(const std::basic_string<Char> &path)
{
    const Char separators[] = {Char('\\'), Char('/'), Char(0)};
    const size_t slash = path.find_last_of(separators);
    return slash == std::basic_string<Char>::npos ? std::basic_string<Char>() : path.substr(0, slash + 1);
}
