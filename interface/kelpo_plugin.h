/*
 * kelpo_plugin.h - the binary interface between a KELPO image editor (the
 * host) and a filter plug-in (a 32-bit Windows DLL).
 *
 * How a host uses a plug-in:
 *
 *   1. LoadLibrary the DLL and look up the three entry points by name
 *      ("kelGetPluginHeader", "kelGetFilterHeader", "kelGetFilter"; they are
 *      also ordinals 1, 2 and 3).
 *   2. kelGetPluginHeader() gives the plug-in's name and filterCount; for each
 *      index below filterCount, kelGetFilterHeader(index) describes a filter
 *      and kelGetFilter(index) gives its procedure.
 *   3. A filter whose descriptor has a paramBlock may get a parameter dialog:
 *      the host builds it from the block's kelParam records, calls
 *      dialogOpenProc(dialog, 0) once the dialog window exists and
 *      dialogCloseProc(0, 0) when it closes.
 *   4. To run a filter, fill a kelFilterContext (at least 124 bytes, size set)
 *      and call filterProc(&context). Afterwards take back whatever image and
 *      palette handles the context holds: a filter may have replaced them.
 *
 * Every record is a plain sequence of 32-bit little-endian fields with no
 * gaps; every function uses the standard Windows calling convention (the
 * callee removes the arguments). Texts are zero-terminated single-byte
 * strings. Only result codes cross the boundary, never exceptions.
 *
 * The layouts are fixed for 32-bit code; the static assertions below stop a
 * build for any other target rather than let it disagree silently.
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

/* Filter result codes. */
enum {
    KEL_RESULT_DONE = 0,   /* the run is over (changed, replaced, nothing to do, or stopped) */
    KEL_RESULT_FAILED = 1  /* the context was refused, or the filter failed */
};

/* The smallest context a filter accepts; every filter checks size first. */
#define KEL_MIN_CONTEXT_SIZE 124u

/* Parameter value type code of a 32-bit integer, the only one in use. */
#define KEL_PARAM_TYPE_INT32 4

typedef struct kelFilterContext kelFilterContext;

/* Runs a filter on a context; answers KEL_RESULT_DONE or KEL_RESULT_FAILED. */
typedef int32_t(KEL_API *kelFilterProc)(kelFilterContext *context);
/* Shows the plug-in's About box; both arguments are unused. Answers the box's answer. */
typedef int32_t(KEL_API *kelAboutProc)(int32_t unused1, int32_t unused2);
/* Called by the host once its parameter dialog window exists. */
typedef int32_t(KEL_API *kelDialogOpenProc)(HWND dialog, int32_t unused);
/* Called by the host when its parameter dialog is closing. */
typedef int32_t(KEL_API *kelDialogCloseProc)(int32_t unused1, int32_t unused2);
/* Host callback: the filter is about to work on row `position` of `total`.
   `text` lives in the plug-in's constant data. */
typedef void(KEL_API *kelProgressProc)(int32_t position, int32_t total, const char *text);
/* Host callback: 1 asks the filter to stop, 0 lets it go on. */
typedef int32_t(KEL_API *kelCancelProc)(void);

/* One parameter descriptor. In the block a host passes in a context, `value`
   holds the value chosen for the run; in the plug-in's own block, the default. */
typedef struct kelParam {
    int32_t id;          /* host-defined identifier */
    int32_t type;        /* value type code, an index into g_typeSizes */
    uint32_t count;      /* number of values; 0 makes the descriptor unreadable */
    const char *label;   /* host-defined label */
    int32_t value;       /* the value (or the default) */
    int32_t minimum;     /* host-defined lower bound */
    int32_t maximum;     /* host-defined upper bound */
} kelParam;

/* A filter's parameters and dialog hooks. */
typedef struct kelParamBlock {
    int32_t info;                         /* host-defined */
    uint32_t count;                       /* number of records at params */
    const kelParam *params;               /* may be null even when count is not 0 */
    kelDialogOpenProc dialogOpenProc;     /* may be null */
    kelDialogCloseProc dialogCloseProc;   /* may be null */
    int32_t spare;                        /* host-defined */
} kelParamBlock;

/* What kelGetPluginHeader answers. Constant for as long as the DLL is loaded. */
typedef struct kelPluginHeader {
    uint32_t size;          /* 24 */
    int32_t info1;          /* host-defined */
    int32_t info2;          /* host-defined */
    int32_t info3;          /* host-defined */
    uint32_t filterCount;   /* valid filter indexes are 0 to filterCount - 1 */
    const char *name;       /* the plug-in's display name */
} kelPluginHeader;

/* One filter's descriptor. Constant for as long as the DLL is loaded. */
typedef struct kelFilterHeader {
    uint32_t size;                    /* 28 */
    const char *id;                   /* identifier, "EXMPL_..." */
    const char *name;                 /* display name */
    kelFilterProc filterProc;         /* the filter procedure */
    int32_t tag;                      /* host-defined */
    const kelParamBlock *paramBlock;  /* null: no parameters and no dialog hooks */
    kelAboutProc aboutProc;           /* the About hook */
} kelFilterHeader;

/* One selected point: column and row, row 0 at the top of the picture. */
typedef struct kelPoint {
    int32_t x;
    int32_t y;
} kelPoint;

/* The host's list object, as its class library lays it out in 32-bit code.
   A plug-in reads only `count` and items 0 to count - 1; each item points to
   a host-owned kelPoint. */
typedef struct TList {
    const void *methodTable;   /* the class's method table; never used by plug-ins */
    kelPoint **items;          /* the item array */
    int32_t count;             /* number of items in use */
    int32_t capacity;          /* room in the item array */
} TList;

/* The filter context, filled by the host for one call of a filter procedure.
   The host owns it and everything it points to for the length of the call;
   the plug-in keeps no pointer into it afterwards. Fields marked "host" are
   never read by plug-ins. */
struct kelFilterContext {
    uint32_t size;                   /* bytes as the host built it; at least 124 */
    HBITMAP image;                   /* bottom-up device-independent section; may be replaced */
    HPALETTE palette;                /* its logical palette, or null; may be replaced */
    const char *fileName;            /* the image's file name */
    kelProgressProc progressProc;    /* or null */
    uint32_t host20;
    kelCancelProc cancelProc;        /* or null */
    uint32_t host28[6];
    uint32_t pointCount;             /* records at points */
    const kelPoint *points;          /* selection, grouped by row in rising row order; or null */
    const kelParamBlock *paramBlock; /* parameters with the values for this run; or null */
    uint32_t host64;
    const TList *pointList;          /* selection as a list object; or null */
    uint32_t host72[13];
};

/* Size in bytes of one value of each parameter type code. */
static const uint32_t g_typeSizes[13] = {4, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

/* The three entry points, and their types for GetProcAddress. */
typedef const kelPluginHeader *(KEL_API *kelGetPluginHeaderProc)(void);
typedef const kelFilterHeader *(KEL_API *kelGetFilterHeaderProc)(uint32_t index);
typedef kelFilterProc(KEL_API *kelGetFilterProc)(uint32_t index);

const kelPluginHeader *KEL_API kelGetPluginHeader(void);
const kelFilterHeader *KEL_API kelGetFilterHeader(uint32_t index);
kelFilterProc KEL_API kelGetFilter(uint32_t index);

#ifdef __cplusplus
}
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

KEL_STATIC_ASSERT(sizeof(g_typeSizes) == 13 * 4, "g_typeSizes has thirteen 32-bit entries");

#endif /* KELPO_PLUGIN_H */
