/*
 * Holds a single record of the image handles that one filter call leaves for the next.
 * WatchReplacement and WatchKeptImage overwrite it, and CheckWatchedImages takes it out at the
 * next call and holds it against the new context. The mutex covers each access to the record,
 * while the checks themselves run on a local copy.
 */
#include "probe/calls/image_watch.h"

#include "probe/report/probe_report.h"

#include <mutex>
#include <utility>

namespace {

struct Watched {
    HBITMAP deleted = nullptr; // must not be passed again
    HBITMAP alive = nullptr;   // must still be a live bitmap
    std::string byFilter;      // the filter that left them
};

std::mutex g_lock;
Watched g_watched;

} // namespace

bool IsLiveBitmap(HBITMAP image)
{
    return image != nullptr && GetObjectType(image) == OBJ_BITMAP;
}

void WatchReplacement(HBITMAP deleted, HBITMAP handedOver, const std::string &filter)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    g_watched = {deleted, handedOver, filter};
}

void WatchKeptImage(HBITMAP kept, const std::string &filter)
{
    const std::lock_guard<std::mutex> hold(g_lock);
    // The null `deleted` switches off the came-again check, since a kept image may rightly be
    // passed again.
    g_watched = {nullptr, kept, filter};
}

void CheckWatchedImages(const kelFilterContext &context, const std::string &filter)
{
    Watched watched;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        // Leaving an empty record behind makes each one checked once, even if the next filter
        // stores nothing.
        watched = std::exchange(g_watched, Watched());
    }
    if (watched.deleted != nullptr && context.image == watched.deleted)
        AddFinding(Severity::Error, ProbeCode::DeletedImagePassed, filter,
                   "the image " + Hex(watched.deleted) + " came again after " + watched.byFilter +
                       " replaced it with " + Hex(watched.alive) + " and deleted it");
    if (watched.alive != nullptr && !IsLiveBitmap(watched.alive))
        AddFinding(Severity::Error, ProbeCode::ImageLost, filter,
                   "the image " + Hex(watched.alive) + " that " + watched.byFilter +
                       " left with the host is no longer a live bitmap at the next call");
}
