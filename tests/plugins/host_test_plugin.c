/*
 * The plug-in that the host's own tests list, describe and run: three
 * filters of different shapes (a parameter with a label, one without and
 * dialog hooks, none at all), so that a test of the host pins these and not
 * the example plug-in's filters.
 *
 * It is plain C and includes no header of this project: its records and its
 * calling convention are written out below from the interface as it is
 * published. A change to the interface header (a record's layout, the
 * convention of KEL_API) that the host is rebuilt with then makes the host
 * disagree with this plug-in, and a host test fails, where plug-ins built
 * from the same header would only agree with the changed host.
 */
#include <windows.h>

#include <stdint.h>
#include <string.h>

/* The interface's one calling convention: the callee removes its arguments. */
#define TEST_API __stdcall

typedef struct TestFilterContext TestFilterContext;

typedef int32_t(TEST_API *TestFilterProc)(TestFilterContext *context);
typedef int32_t(TEST_API *TestAboutProc)(int32_t unused1, int32_t unused2);
typedef int32_t(TEST_API *TestDialogOpenProc)(HWND dialog, int32_t unused);
typedef int32_t(TEST_API *TestDialogCloseProc)(int32_t unused1, int32_t unused2);
typedef void(TEST_API *TestProgressProc)(int32_t position, int32_t total, const char *text);
typedef int32_t(TEST_API *TestCancelProc)(void);

typedef struct TestParam {
    int32_t id;
    int32_t type; /* 4: a 32-bit integer */
    uint32_t count;
    const char *label;
    int32_t value;
    int32_t minimum;
    int32_t maximum;
} TestParam;

typedef struct TestParamBlock {
    int32_t info;
    uint32_t count;
    const TestParam *params;
    TestDialogOpenProc dialogOpenProc;
    TestDialogCloseProc dialogCloseProc;
    int32_t spare;
} TestParamBlock;

typedef struct TestPluginHeader {
    uint32_t size;
    int32_t info1, info2, info3;
    uint32_t filterCount;
    const char *name;
} TestPluginHeader;

typedef struct TestFilterHeader {
    uint32_t size;
    const char *id;
    const char *name;
    TestFilterProc filterProc;
    int32_t tag;
    const TestParamBlock *paramBlock;
    TestAboutProc aboutProc;
} TestFilterHeader;

typedef struct TestPoint {
    int32_t x, y;
} TestPoint;

struct TestFilterContext {
    uint32_t size;
    HBITMAP image;
    HPALETTE palette;
    const char *fileName;
    TestProgressProc progressProc;
    uint32_t host20;
    TestCancelProc cancelProc;
    uint32_t host28[6];
    uint32_t pointCount;
    const TestPoint *points;
    const TestParamBlock *paramBlock;
    uint32_t host64;
    const void *pointList;
    uint32_t host72[13];
};

/* The sizes every host knows, checked where the compiler can. */
typedef char TestContextIs124Bytes[sizeof(TestFilterContext) == 124 ? 1 : -1];
typedef char TestFilterHeaderIs28Bytes[sizeof(TestFilterHeader) == 28 ? 1 : -1];
typedef char TestPluginHeaderIs24Bytes[sizeof(TestPluginHeader) == 24 ? 1 : -1];
typedef char TestParamIs28Bytes[sizeof(TestParam) == 28 ? 1 : -1];
typedef char TestParamBlockIs24Bytes[sizeof(TestParamBlock) == 24 ? 1 : -1];

enum { kDone = 0, kFailed = 1, kMinContextSize = 124 };

static int32_t TEST_API About(int32_t unused1, int32_t unused2)
{
    (void)unused1;
    (void)unused2;
    return MessageBoxA(GetFocus(), "KELPO host test plug-in, About", "About Host Test", MB_OK);
}

/* Every pixel byte of each row (not the padding) becomes parameter 0, the
   level; each row is reported and may be cancelled first. */
static int32_t TEST_API FillFilter(TestFilterContext *context)
{
    BITMAP image;
    int32_t level = 7;
    int32_t row;
    if (context == NULL || context->size < kMinContextSize)
        return kFailed;
    if (GetObjectA(context->image, sizeof(image), &image) == 0 || image.bmBits == NULL)
        return kDone;
    if (context->paramBlock != NULL && context->paramBlock->count >= 1 && context->paramBlock->params != NULL)
        level = context->paramBlock->params[0].value;
    for (row = 0; row < image.bmHeight; ++row) {
        BYTE *line = (BYTE *)image.bmBits + (size_t)row * image.bmWidthBytes;
        size_t rowBytes = ((size_t)image.bmWidth * image.bmBitsPixel + 7) / 8;
        if (context->progressProc != NULL)
            context->progressProc(row, image.bmHeight, "Filling");
        if (context->cancelProc != NULL && context->cancelProc() == 1)
            return kDone;
        memset(line, (BYTE)level, rowBytes);
    }
    return kDone;
}

static int32_t TEST_API DoNothingFilter(TestFilterContext *context)
{
    return context == NULL || context->size < kMinContextSize ? kFailed : kDone;
}

static int32_t TEST_API OnDialogOpen(HWND dialog, int32_t unused)
{
    (void)dialog;
    (void)unused;
    return 0;
}

static int32_t TEST_API OnDialogClose(int32_t unused1, int32_t unused2)
{
    (void)unused1;
    (void)unused2;
    return 0;
}

static const TestParam kLevelParam[] = {{1, 4, 1, "Level:", 7, 0, 255}};
static const TestParamBlock kLevelBlock = {1, 1, kLevelParam, NULL, NULL, 0};

static const TestParam kUnlabelledParam[] = {{2, 4, 1, NULL, -3, -10, 10}};
static const TestParamBlock kHooksBlock = {1, 1, kUnlabelledParam, OnDialogOpen, OnDialogClose, 0};

static const TestFilterHeader kFilters[] = {
    {sizeof(TestFilterHeader), "HOSTTEST_FILL", "Fill with the level", FillFilter, 0, &kLevelBlock, About},
    {sizeof(TestFilterHeader), "HOSTTEST_HOOKS", "With dialog hooks", DoNothingFilter, 0, &kHooksBlock, About},
    {sizeof(TestFilterHeader), "HOSTTEST_PLAIN", "Without parameters", DoNothingFilter, 0, NULL, About},
};
enum { kFilterCount = sizeof(kFilters) / sizeof(kFilters[0]) };

static const TestPluginHeader kPluginHeader = {sizeof(TestPluginHeader), 0, 0, 0, kFilterCount,
                                               "KELPO host test plug-in"};

const TestPluginHeader *TEST_API kelGetPluginHeader(void)
{
    return &kPluginHeader;
}

const TestFilterHeader *TEST_API kelGetFilterHeader(uint32_t index)
{
    return index < kFilterCount ? &kFilters[index] : NULL;
}

TestFilterProc TEST_API kelGetFilter(uint32_t index)
{
    return index < kFilterCount ? kFilters[index].filterProc : NULL;
}
