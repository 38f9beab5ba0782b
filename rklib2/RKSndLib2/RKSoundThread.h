#pragma once
// A sound object's own thread: started holding a reference to the object,
// run in the starting thread's application with its waits passive on the
// virtual clock, and ended when the object goes.
#include <cstdint>
#include <thread>

#include "platform/RKSysEvent.h"
#include "rklib2/RKApp/RKApp.h"

// Runs loop on a new thread in the calling thread's application; the
// thread gives the object's reference back when loop returns. Answers once
// the thread waits on ready, or after patience (real ms).
template <class Object, class Loop>
void RKSoundStartThread(std::thread& thread, Object* object, const RKSysEvent& ready, uint32_t patience, Loop loop)
{
    RKApp* app = RKApp::GetCurrent();
    object->AddRef(); // the thread's
    thread = std::thread([object, app, loop] {
        if (app)
            app->RegisterThread();
        // Its time-outs wait for the mixer, never move the clock themselves.
        RKSysSetPassiveVirtualWaits(true);
        loop();
        if (app)
            app->UnregisterThread();
        object->Release();
    });
    ready.WaitForWaiter(patience);
}

// Joined, or left to run out when the last reference was dropped on that
// thread itself.
inline void RKSoundEndThread(std::thread& thread)
{
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}
