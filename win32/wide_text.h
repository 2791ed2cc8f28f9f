// The one place where text changes encoding. Inside kelhost, file names and
// the command line are UTF-8 strings, which is also how they are printed;
// every system call takes them as UTF-16 through WideText, so a name outside
// the system's code page ("日本.bmp") works like any other. Only the
// plug-in's own texts are in the system's code page, as its interface has
// them.
#pragma once

#include <string>

// UTF-8 as the UTF-16 that the system's wide interfaces take.
std::wstring WideText(const std::string &utf8);

// UTF-16 from the system (names, its own command line) as UTF-8.
std::string Utf8Text(const std::wstring &wide);

// Text in the system's code page (a plug-in's names and messages) as UTF-8.
std::string Utf8FromCodePage(const std::string &text);

// UTF-8 in the system's code page, for a plug-in that reads its texts so;
// `exact` is false when some character has no place there.
std::string CodePageText(const std::string &utf8, bool &exact);
