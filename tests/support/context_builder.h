// Builds a filter context the way a host fills one. The builder owns the
// selection storage (point array, list object and its items), so the context
// stays valid for as long as the builder lives. Host-defined fields carry a
// marker, so a test can see that a filter left them alone.
#pragma once

#include "kelpo/kelpo_plugin.h"
#include "tests/support/callback_recorder.h"

#include <vector>

constexpr uint32_t kHostFieldMarker = 0x5EED5EED;

class ContextBuilder {
public:
    ContextBuilder();
    ContextBuilder(const ContextBuilder &) = delete;
    ContextBuilder &operator=(const ContextBuilder &) = delete;

    ContextBuilder &Size(uint32_t size);
    ContextBuilder &Image(HBITMAP image);
    ContextBuilder &Palette(HPALETTE palette);
    ContextBuilder &FileName(const char *name);
    // Both callbacks, routed to the active CallbackRecorder.
    ContextBuilder &Callbacks();
    ContextBuilder &Params(const kelParamBlock *block);
    // The array form of the selection, exactly as given.
    ContextBuilder &Points(std::vector<kelPoint> points);
    // The list form: a list object whose items point to these points.
    ContextBuilder &List(std::vector<kelPoint> points);

    kelFilterContext &context() { return context_; }
    kelFilterContext *get() { return &context_; }

private:
    kelFilterContext context_;
    std::vector<kelPoint> points_;
    std::vector<kelPoint> listPoints_;
    std::vector<kelPoint *> listItems_;
    TList list_ = {};
};
