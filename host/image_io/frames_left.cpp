/*
 * Words the note on unread frames; `frames` must be at least 1, since 0 would wrap.
 */
#include "image_io/frames_left.h"

std::string FramesLeftNote(const std::string &name, unsigned frames)
{
    return "'" + name + "' has " + std::to_string(frames) + " frames: kelhost reads the first and leaves the other " +
           std::to_string(frames - 1);
}
