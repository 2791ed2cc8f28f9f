// Owners of GDI objects: a bitmap or palette, deleted when its owner goes,
// a memory device context, and an object's selection into one.
#pragma once

#include "win32/unique_any.h"

#include <windows.h>

inline void DeleteGdiObject(HGDIOBJ object)
{
    DeleteObject(object);
}

template <typename Handle>
using GdiObject = UniqueAny<Handle, DeleteGdiObject>;

using BitmapObject = GdiObject<HBITMAP>;
using PaletteObject = GdiObject<HPALETTE>;

inline void DeleteDeviceContext(HDC dc)
{
    DeleteDC(dc);
}

// A memory device context, which reading a section's pixels or colour table
// through GDI needs; null when none could be made.
class MemoryDC : public UniqueAny<HDC, DeleteDeviceContext> {
public:
    MemoryDC() : UniqueAny(CreateCompatibleDC(nullptr)) {}
};

// Keeps an object selected into a device context while it lives, then puts
// back what the context held before.
class ObjectSelection {
public:
    ObjectSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~ObjectSelection()
    {
        if (previous_ != nullptr)
            SelectObject(dc_, previous_);
    }
    ObjectSelection(const ObjectSelection &) = delete;
    ObjectSelection &operator=(const ObjectSelection &) = delete;
    // False when the object could not be selected.
    bool selected() const { return previous_ != nullptr; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};
