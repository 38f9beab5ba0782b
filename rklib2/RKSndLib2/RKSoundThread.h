#pragma once
// The end of a sound object's thread when the object goes: joined, or left
// to run out when the last reference was dropped on that thread itself.
#include <thread>

inline void RKSoundEndThread(std::thread& thread)
{
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}
