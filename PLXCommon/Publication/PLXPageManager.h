#pragma once
// What a page asks of the application when its objects are first needed
// and when they are no longer needed.
class PLXPage;

class PLXPageManager {
public:
    virtual ~PLXPageManager() = default;
    // Makes the page's content available; false when it cannot be had.
    virtual bool Load(PLXPage* page) = 0;
    // The last load reference went away.
    virtual void Release(PLXPage* page) = 0;
    // The page is being destroyed: drop every entry for it, unloading nothing.
    virtual void Forget(PLXPage* page) = 0;
};
