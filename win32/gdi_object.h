// Owners of GDI objects: a bitmap or palette, deleted when its owner goes,
// a memory device context, and an object's selection into one.
#pragma once

#include <windows.h>

#include <utility>

template <typename Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle handle) : handle_(handle) {}
    ~GdiObject() { reset(); }

    GdiObject(GdiObject &&other) noexcept : handle_(other.release()) {}
    GdiObject &operator=(GdiObject &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    GdiObject(const GdiObject &) = delete;
    GdiObject &operator=(const GdiObject &) = delete;

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    Handle release() { return std::exchange(handle_, nullptr); }
    void reset(Handle handle = nullptr)
    {
        if (handle_ != nullptr)
            DeleteObject(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = nullptr;
};

using BitmapObject = GdiObject<HBITMAP>;
using PaletteObject = GdiObject<HPALETTE>;

// A memory device context, which reading a section's pixels or colour table
// through GDI needs; null when none could be made.
class MemoryDC {
public:
    MemoryDC() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryDC()
    {
        if (dc_ != nullptr)
            DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC &) = delete;
    MemoryDC &operator=(const MemoryDC &) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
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
