/*
 * kelpo_plugin.h - the whole binary interface between a KELPO image editor
 * (the host) and a filter plug-in (a 32-bit Windows DLL). A host author and a
 * plug-in author need nothing else: every record below says who fills each
 * field, who may read it, and who owns each handle.
 *
 * A host:
 *
 *   1. Loads the DLL and looks up the three entry points by name
 *      ("kelGetPluginHeader", "kelGetFilterHeader", "kelGetFilter"; they are
 *      also ordinals 1, 2 and 3).
 *   2. kelGetPluginHeader() gives the plug-in's name and filterCount; for each
 *      index below filterCount, kelGetFilterHeader(index) describes a filter
 *      and kelGetFilter(index) gives its procedure (the same as the
 *      descriptor's filterProc).
 *   3. May show a parameter dialog for a filter whose descriptor has a
 *      paramBlock: built from the block's kelParam records, with a band at the
 *      top left free for the plug-in's own controls (KEL_DIALOG_BAND_HEIGHT).
 *      It calls dialogOpenProc(dialog, 0) once the dialog window exists and
 *      dialogCloseProc(0, 0) when it closes.
 *   4. Runs a filter: fills a kelFilterContext (at least 124 bytes, `size`
 *      set) and calls filterProc(&context). Afterwards it owns whatever image
 *      and palette handles the context holds, whatever the result: a filter
 *      may have replaced them.
 *
 * A plug-in:
 *
 *   - exports exactly the three entry points, with the records they give
 *     constant and at fixed addresses from load to unload;
 *   - in every filter procedure, first refuses a context whose `size` is
 *     below KEL_MIN_CONTEXT_SIZE with KEL_RESULT_FAILED, reading nothing else;
 *   - lets no exception out of any function below: the host may not be
 *     written in C++ at all, and cannot catch one across the DLL boundary;
 *   - keeps no pointer into a context after the call returns.
 *
 * Threads. The entry points and the records may be used from any thread; they
 * are read-only. A filter runs wholly on the thread the host calls it on and
 * calls progressProc and cancelProc synchronously on that thread, one call at
 * a time; the plug-in starts no thread. The dialog hooks are called on the
 * thread that owns the dialog window, and any window procedure the plug-in
 * installs on the dialog runs there too. A host may run the filter on another
 * thread than its dialog, so what the hooks leave for the filter must be safe
 * to read from there. The About hook and any message box a filter shows run a
 * modal loop on the calling thread until the user closes them.
 *
 * Every record is a plain sequence of 32-bit little-endian fields with no
 * gaps; every function uses the standard Windows calling convention (the
 * callee removes the arguments). Texts are zero-terminated single-byte
 * strings. Fields marked "host-defined" are never read by a plug-in: the host
 * gives them their meaning, and a plug-in only supplies the value it lists.
 *
 * The layouts are fixed for 32-bit code; the static assertions at the end
 * stop a build for any other target rather than let it disagree silently. The
 * header compiles alone, as C and as C++.
 */
#ifndef KELPO_PLUGIN_H
#define KELPO_PLUGIN_H

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KEL_STATIC_ASSERT(condition, message) static_assert(condition, message)
extern "C" {
#else
#define KEL_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* The one calling convention of every function that crosses the boundary. */
#define KEL_API __stdcall

/* What a filter procedure answers. Nothing else crosses back: no exception,
   no other code. */
enum {
    /* The run is over: the image was changed or replaced, or the filter found
       nothing to do with it (a depth it does not handle), or it stopped on a
       cancel answer as the filter's documentation says. */
    KEL_RESULT_DONE = 0,
    /* The filter refused the context (too small, or without something it
       needs) or failed (an image it had to make could not be made, or an
       error inside it). This does not promise an untouched context: a filter
       that replaces the image may already have stored a new handle, which
       the host then owns like any other. */
    KEL_RESULT_FAILED = 1
};

/* The smallest context a filter accepts; every filter checks `size` first.
   Larger contexts are accepted like this one. */
#define KEL_MIN_CONTEXT_SIZE 124u

/* Parameter value type code of a 32-bit integer, the only one in use. */
#define KEL_PARAM_TYPE_INT32 4

/* Size in bytes of one value of each parameter type code 0 to 12, as an
   initialiser: `uint32_t sizes[KEL_TYPE_CODE_COUNT] = KEL_TYPE_SIZES;`. C++
   gets the table itself, g_typeSizes, below. No plug-in procedure consults
   it; it belongs to the interface so that hosts agree on value sizes. */
#define KEL_TYPE_CODE_COUNT 13
#define KEL_TYPE_SIZES {4, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8}

/* The band at the top of the host's parameter dialog that is left free for
   the plug-in's own controls: the whole width of the client area, at least
   200 dialog units, by this many dialog units from the top of the client
   area. The host's own controls all lie below it. A plug-in places its
   controls in pixels from the client area's top left corner. */
#define KEL_DIALOG_BAND_HEIGHT 34

typedef struct kelFilterContext kelFilterContext;

/* Runs a filter on a context; answers KEL_RESULT_DONE or KEL_RESULT_FAILED.
   The context is the host's; see kelFilterContext for what a filter may
   read and write. */
typedef int32_t(KEL_API *kelFilterProc)(kelFilterContext *context);

/* Shows the plug-in's About box. Neither argument is read. Answers the box's
   answer (IDOK when the user pressed OK); the host may ignore it. */
typedef int32_t(KEL_API *kelAboutProc)(int32_t unused1, int32_t unused2);

/* Called by the host once its parameter dialog window exists and before the
   user can work it, on the thread that owns the dialog. The plug-in may add
   child windows in the dialog's band and may subclass the dialog; if it
   does, it passes every message on and leaves its procedure in place until
   the dialog is destroyed. The second argument is not read; the result has
   no meaning. */
typedef int32_t(KEL_API *kelDialogOpenProc)(HWND dialog, int32_t unused);

/* Called by the host when its parameter dialog is closing, OK or Cancel, while
   the window still exists, on the same thread as dialogOpenProc. The plug-in
   removes what it added and keeps what the filter needs (the user's choice).
   Neither argument is read; the result has no meaning. A host that destroys
   its dialog without calling it must still be survived: the plug-in's
   controls then go with the dialog. */
typedef int32_t(KEL_API *kelDialogCloseProc)(int32_t unused1, int32_t unused2);

/* Host callback: the filter is about to work on row `position` (counted from
   0) of `total`. A filter that reports does so once per row, before that
   row's work and before its cancel query; the last report is total - 1 and
   none follows it. `text` lives in the plug-in's constant data, valid as long
   as the DLL is loaded. The plug-in ignores whatever this returns. */
typedef void(KEL_API *kelProgressProc)(int32_t position, int32_t total, const char *text);

/* Host callback: answers 1 to ask the filter to stop, 0 to let it go on. A
   filter stops before the row it asked for, and what it has done so far
   stays done; its result after a stop is the filter's to document. Other
   answers are not defined: a host answers 0 or 1 only. */
typedef int32_t(KEL_API *kelCancelProc)(void);

/* One parameter descriptor. The plug-in fills its own (value = the default);
   the host reads them to build its dialog and passes a block of the same
   layout in the context with `value` set to the value chosen for the run. */
typedef struct kelParam {
    int32_t id;          /* host-defined identifier */
    int32_t type;        /* value type code 0 to 12 (see KEL_TYPE_SIZES); filters read only KEL_PARAM_TYPE_INT32 */
    uint32_t count;      /* number of values; a descriptor with 0 holds no value to read */
    const char *label;   /* host-defined: the label a host shows, or null */
    int32_t value;       /* the plug-in's default; in the context's block, the value for this run */
    int32_t minimum;     /* host-defined: the lowest value a host should offer */
    int32_t maximum;     /* host-defined: the highest value a host should offer */
} kelParam;

/* A filter's parameters and dialog hooks, filled by the plug-in as constant
   data. A host may pass this very block in the context, or a copy. */
typedef struct kelParamBlock {
    int32_t info;                         /* host-defined */
    uint32_t count;                       /* number of records at params */
    const kelParam *params;               /* may be null even when count is not 0: then there are none to read */
    kelDialogOpenProc dialogOpenProc;     /* may be null */
    kelDialogCloseProc dialogCloseProc;   /* may be null */
    int32_t spare;                        /* host-defined */
} kelParamBlock;

/* What kelGetPluginHeader answers. Filled by the plug-in, read by the host;
   constant at one address for as long as the DLL is loaded. */
typedef struct kelPluginHeader {
    uint32_t size;          /* 24, the size of this record */
    int32_t info1;          /* host-defined */
    int32_t info2;          /* host-defined */
    int32_t info3;          /* host-defined */
    uint32_t filterCount;   /* valid filter indexes are 0 to filterCount - 1 */
    const char *name;       /* the plug-in's display name */
} kelPluginHeader;

/* One filter's descriptor. Filled by the plug-in, read by the host; constant
   at one address for as long as the DLL is loaded. */
typedef struct kelFilterHeader {
    uint32_t size;                    /* 28, the size of this record */
    const char *id;                   /* identifier: upper-case words joined by underscores */
    const char *name;                 /* display name */
    kelFilterProc filterProc;         /* the filter procedure, never null */
    int32_t tag;                      /* host-defined */
    const kelParamBlock *paramBlock;  /* null: no parameters and no dialog hooks */
    kelAboutProc aboutProc;           /* the About hook, never null */
} kelFilterHeader;

/* One selected point: column and row of the picture, row 0 at the top. */
typedef struct kelPoint {
    int32_t x;
    int32_t y;
} kelPoint;

/* The host's list object, as its class library lays it out in 32-bit code.
   Made and owned by the host; a plug-in reads only `count` and items 0 to
   count - 1, each a pointer to a host-owned kelPoint. */
typedef struct TList {
    const void *methodTable;   /* the class's method table; never used by plug-ins */
    kelPoint **items;          /* the item array */
    int32_t count;             /* number of items in use */
    int32_t capacity;          /* room in the item array */
} TList;

/* The filter context, filled by the host for one call of a filter procedure.
   The host owns it and everything it points to for the length of the call,
   and all of it stays valid until the call returns; the plug-in keeps no
   pointer into it afterwards. A filter writes no field but `image` and
   `palette`, and only as their comments say. Fields named hostNN are
   host-defined and never read by plug-ins.

   The selection comes in two forms, built from the same points:
     - `points`: the points grouped by row, rows in rising order (y never
       decreases along the array); in each row's group the first point's x is
       the first selected column and the last point's x the last, inclusive,
       and the points between them do not count. A row with nothing selected
       has no points. No points at all (pointCount 0 or points null) means
       the whole image.
     - `pointList`: a list object whose items point to the same kind of
       points, each row's points next to each other, rows in any order. No
       list means the whole image; a list with no items selects nothing.
   The two forms part on an empty selection: an empty array (the whole
   image) beside a list with no items (nothing), though built from the same
   no points, is read by each filter as the form it reads says. A host that
   means the whole image passes no points and a null list, as both forms
   then agree. The list's capacity may exceed its count.
   Column numbers are passed as the host made them, and may lie outside the
   picture: a filter clips them to the row. */
struct kelFilterContext {
    uint32_t size;                   /* bytes as the host built it; at least 124 */
    /* The image: a device-independent section with bottom-up rows (the first
       row in memory is the bottom of the picture), rows padded to 4 bytes.
       A filter may edit its pixels in place, or replace it: it then deletes
       the handle it replaces and stores the new one here. The library never
       deletes a handle that it has stored here. */
    HBITMAP image;
    /* The image's logical palette, or null; replaced like `image`. */
    HPALETTE palette;
    const char *fileName;            /* the image's file name, read only; may be null */
    kelProgressProc progressProc;    /* or null: no reports */
    uint32_t host20;
    kelCancelProc cancelProc;        /* or null: every query answers 0 */
    uint32_t host28[6];
    uint32_t pointCount;             /* records at points */
    const kelPoint *points;          /* the selection, array form (above); or null */
    const kelParamBlock *paramBlock; /* parameters with the values for this run; or null: the defaults */
    uint32_t host64;
    const TList *pointList;          /* the selection, list form (above); or null */
    uint32_t host72[13];
};

/* The three entry points, and their types for GetProcAddress. They keep no
   state and may be called any number of times, in any order. */
typedef const kelPluginHeader *(KEL_API *kelGetPluginHeaderProc)(void);
typedef const kelFilterHeader *(KEL_API *kelGetFilterHeaderProc)(uint32_t index);
typedef kelFilterProc(KEL_API *kelGetFilterProc)(uint32_t index);

/* Never null. */
const kelPluginHeader *KEL_API kelGetPluginHeader(void);
/* Null for an index of filterCount or more (the index is unsigned). */
const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index);
/* The descriptor's filterProc; null for an index of filterCount or more. */
kelFilterProc KEL_API kelGetFilter(uint32_t index);

#ifdef __cplusplus
}

/* The value-size table itself, one object however many files include this. */
inline constexpr uint32_t g_typeSizes[KEL_TYPE_CODE_COUNT] = KEL_TYPE_SIZES;
KEL_STATIC_ASSERT(g_typeSizes[KEL_PARAM_TYPE_INT32] == sizeof(int32_t), "a 32-bit integer value is 4 bytes");
#endif

/* Layout locks: every record as the interface lays it out. */
KEL_STATIC_ASSERT(sizeof(void *) == 4, "the interface is defined for 32-bit code");

KEL_STATIC_ASSERT(sizeof(kelParam) == 28, "kelParam size");
KEL_STATIC_ASSERT(offsetof(kelParam, id) == 0, "kelParam.id");
KEL_STATIC_ASSERT(offsetof(kelParam, type) == 4, "kelParam.type");
KEL_STATIC_ASSERT(offsetof(kelParam, count) == 8, "kelParam.count");
KEL_STATIC_ASSERT(offsetof(kelParam, label) == 12, "kelParam.label");
KEL_STATIC_ASSERT(offsetof(kelParam, value) == 16, "kelParam.value");
KEL_STATIC_ASSERT(offsetof(kelParam, minimum) == 20, "kelParam.minimum");
KEL_STATIC_ASSERT(offsetof(kelParam, maximum) == 24, "kelParam.maximum");

KEL_STATIC_ASSERT(sizeof(kelParamBlock) == 24, "kelParamBlock size");
KEL_STATIC_ASSERT(offsetof(kelParamBlock, info) == 0, "kelParamBlock.info");
KEL_STATIC_ASSERT(offsetof(kelParamBlock, count) == 4, "kelParamBlock.count");
KEL_STATIC_ASSERT(offsetof(kelParamBlock, params) == 8, "kelParamBlock.params");
KEL_STATIC_ASSERT(offsetof(kelParamBlock, dialogOpenProc) == 12, "kelParamBlock.dialogOpenProc");
KEL_STATIC_ASSERT(offsetof(kelParamBlock, dialogCloseProc) == 16, "kelParamBlock.dialogCloseProc");
KEL_STATIC_ASSERT(offsetof(kelParamBlock, spare) == 20, "kelParamBlock.spare");

KEL_STATIC_ASSERT(sizeof(kelPluginHeader) == 24, "kelPluginHeader size");
KEL_STATIC_ASSERT(offsetof(kelPluginHeader, size) == 0, "kelPluginHeader.size");
KEL_STATIC_ASSERT(offsetof(kelPluginHeader, info1) == 4, "kelPluginHeader.info1");
KEL_STATIC_ASSERT(offsetof(kelPluginHeader, info2) == 8, "kelPluginHeader.info2");
KEL_STATIC_ASSERT(offsetof(kelPluginHeader, info3) == 12, "kelPluginHeader.info3");
KEL_STATIC_ASSERT(offsetof(kelPluginHeader, filterCount) == 16, "kelPluginHeader.filterCount");
KEL_STATIC_ASSERT(offsetof(kelPluginHeader, name) == 20, "kelPluginHeader.name");

KEL_STATIC_ASSERT(sizeof(kelFilterHeader) == 28, "kelFilterHeader size");
KEL_STATIC_ASSERT(offsetof(kelFilterHeader, size) == 0, "kelFilterHeader.size");
KEL_STATIC_ASSERT(offsetof(kelFilterHeader, id) == 4, "kelFilterHeader.id");
KEL_STATIC_ASSERT(offsetof(kelFilterHeader, name) == 8, "kelFilterHeader.name");
KEL_STATIC_ASSERT(offsetof(kelFilterHeader, filterProc) == 12, "kelFilterHeader.filterProc");
KEL_STATIC_ASSERT(offsetof(kelFilterHeader, tag) == 16, "kelFilterHeader.tag");
KEL_STATIC_ASSERT(offsetof(kelFilterHeader, paramBlock) == 20, "kelFilterHeader.paramBlock");
KEL_STATIC_ASSERT(offsetof(kelFilterHeader, aboutProc) == 24, "kelFilterHeader.aboutProc");

KEL_STATIC_ASSERT(sizeof(kelPoint) == 8, "kelPoint size");
KEL_STATIC_ASSERT(offsetof(kelPoint, x) == 0, "kelPoint.x");
KEL_STATIC_ASSERT(offsetof(kelPoint, y) == 4, "kelPoint.y");

KEL_STATIC_ASSERT(sizeof(TList) == 16, "TList size");
KEL_STATIC_ASSERT(offsetof(TList, methodTable) == 0, "TList.methodTable");
KEL_STATIC_ASSERT(offsetof(TList, items) == 4, "TList.items");
KEL_STATIC_ASSERT(offsetof(TList, count) == 8, "TList.count");
KEL_STATIC_ASSERT(offsetof(TList, capacity) == 12, "TList.capacity");

KEL_STATIC_ASSERT(sizeof(kelFilterContext) == 124, "kelFilterContext size");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, size) == 0, "kelFilterContext.size");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, image) == 4, "kelFilterContext.image");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, palette) == 8, "kelFilterContext.palette");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, fileName) == 12, "kelFilterContext.fileName");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, progressProc) == 16, "kelFilterContext.progressProc");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, host20) == 20, "kelFilterContext.host20");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, cancelProc) == 24, "kelFilterContext.cancelProc");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, host28) == 28, "kelFilterContext.host28");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, pointCount) == 52, "kelFilterContext.pointCount");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, points) == 56, "kelFilterContext.points");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, paramBlock) == 60, "kelFilterContext.paramBlock");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, host64) == 64, "kelFilterContext.host64");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, pointList) == 68, "kelFilterContext.pointList");
KEL_STATIC_ASSERT(offsetof(kelFilterContext, host72) == 72, "kelFilterContext.host72");

#endif /* KELPO_PLUGIN_H */
