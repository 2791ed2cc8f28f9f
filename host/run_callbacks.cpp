/*
 * Draws a filter's progress on stderr and answers its cancel queries. PrepareRunCallbacks comes
 * before the run, to zero the query count and install the console handler whose flag OnCancelQuery
 * reads. FinishProgress comes after it, to end the bar's line.
 */
#include "run_callbacks.h"

#include <cstdio>
#include <io.h>

namespace {

constexpr int kBarWidth = 30;

// Set on the console handler's own thread, hence the interlocked write; nothing here clears it.
volatile LONG g_interrupted = 0;
long g_cancelAfter = 0;
long g_cancelQueries = 0;
bool g_barShown = false;

BOOL WINAPI OnConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    InterlockedExchange(&g_interrupted, 1);
    return TRUE; // the filter stops at its next query; the host then cleans up
}

} // namespace

void PrepareRunCallbacks(long cancelAfter)
{
    g_cancelAfter = cancelAfter;
    g_cancelQueries = 0;
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void FinishProgress()
{
    if (g_barShown)
        std::fputc('\n', stderr);
    g_barShown = false;
}

void KEL_API OnProgress(int32_t position, int32_t total, const char *text)
{
    if (!_isatty(_fileno(stderr)))
        return;
    // Row 50 of 200 fills 50 * 30 / 200 = 7 cells; the product is 64-bit so that large positions
    // cannot overflow it.
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(position) * kBarWidth / total) : 0;
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %ld/%ld %s", bar, static_cast<long>(position), static_cast<long>(total),
                 text != nullptr ? text : "");
    std::fflush(stderr);
    g_barShown = true;
}

int32_t KEL_API OnCancelQuery(void)
{
    ++g_cancelQueries;
    // With 3, the third query and later ones answer 1; 0 turns this off.
    if (g_cancelAfter != 0 && g_cancelQueries >= g_cancelAfter)
        return 1;
    return g_interrupted != 0 ? 1 : 0;
}
