#include "run/dialog_template.h"

#include <cstring>

namespace {

// The fixed parts of the template and of each item, as the dialog manager
// reads them: packed 16-bit words, no padding inside.
constexpr size_t kHeaderWords = sizeof(DLGTEMPLATE) / sizeof(WORD);
constexpr size_t kItemWords = sizeof(DLGITEMTEMPLATE) / sizeof(WORD);
static_assert(sizeof(DLGTEMPLATE) == 18 && sizeof(DLGITEMTEMPLATE) == 18, "packed template records");

} // namespace

DialogTemplate::DialogTemplate(DWORD style, const std::string &title, short width, short height, WORD fontPoints,
                               const std::string &fontName)
    : words_(kHeaderWords)
{
    header_.style = style | DS_SETFONT;
    header_.cx = width;
    header_.cy = height;
    StoreHeader();
    AddWord(0); // no menu
    AddWord(0); // the system's dialog class
    AddText(title);
    AddWord(fontPoints);
    AddText(fontName);
}

void DialogTemplate::AddItem(ControlClass controlClass, const std::string &text, WORD id, DWORD style, short x,
                             short y, short width, short height)
{
    AlignToDword();
    const size_t start = words_.size();
    words_.resize(start + kItemWords);
    DLGITEMTEMPLATE item = {};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.x = x;
    item.y = y;
    item.cx = width;
    item.cy = height;
    item.id = id;
    std::memcpy(&words_[start], &item, sizeof(item));
    AddWord(0xFFFF); // a predefined class follows as its atom
    AddWord(controlClass);
    AddText(text);
    AddWord(0); // no creation data
    ++header_.cdit;
    StoreHeader();
}

const DLGTEMPLATE *DialogTemplate::get() const
{
    return reinterpret_cast<const DLGTEMPLATE *>(words_.data());
}

void DialogTemplate::AddText(const std::string &text)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    const size_t start = words_.size();
    words_.resize(start + (length > 0 ? length : 1), 0);
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, reinterpret_cast<wchar_t *>(&words_[start]), length);
}

// Every item starts on a 32-bit boundary of the template (the vector's
// storage itself is aligned at least that well).
void DialogTemplate::AlignToDword()
{
    if (words_.size() % 2 != 0)
        AddWord(0);
}

void DialogTemplate::StoreHeader()
{
    std::memcpy(words_.data(), &header_, sizeof(header_));
}
