// A dialog template built in memory, item by item, for the system's dialog
// manager (CreateDialogIndirectParam). Positions and sizes are in dialog
// units of the template's font; texts are single-byte and stored as the
// template's UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class DialogTemplate {
public:
    // The system's predefined control classes, as a template names them.
    enum ControlClass : WORD { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

    DialogTemplate(DWORD style, const std::string &title, short width, short height, WORD fontPoints,
                   const std::string &fontName);

    void AddItem(ControlClass controlClass, const std::string &text, WORD id, DWORD style, short x, short y,
                 short width, short height);

    const DLGTEMPLATE *get() const;

private:
    void AddWord(WORD word) { words_.push_back(word); }
    void AddText(const std::string &text);
    void AlignToDword();
    void StoreHeader();

    DLGTEMPLATE header_ = {};
    std::vector<WORD> words_; // the whole template, header first
};
