#pragma once
// Releases the links that follow a chain member (lines, paragraphs) without
// recursion: each follower held only by the chain hands its own next link
// back before it is released; one held elsewhere is released once and ends
// the walk, its back link cleared.
template <class T>
void RKReleaseFollowing(T* T::*next, T* T::*previous, T* owner)
{
    while (T* follower = owner->*next) {
        if (follower->GetReferenceCount() == 1) {
            owner->*next = follower->*next;
            follower->*next = nullptr;
            if (owner->*next)
                (owner->*next)->*previous = nullptr;
            follower->*previous = nullptr;
            follower->Release();
        } else {
            follower->*previous = nullptr;
            owner->*next = nullptr;
            follower->Release();
        }
    }
}
