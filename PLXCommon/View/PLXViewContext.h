#pragma once
// What a receiver is handed with an object action: the application, the
// run view to act in (may be null) and the application's resource and sound
// managers. Owns nothing; lives for one delivery.
class PLXApp;
class PLXObjectAction;
class PLXResourceManager;
class PLXSoundManager;
class PLXView;

class PLXViewContext {
public:
    // For the view the action's view code names (none for the zero code or
    // when that code names no run view).
    explicit PLXViewContext(const PLXObjectAction* action);
    // For the given run view.
    explicit PLXViewContext(PLXView* runView);

    PLXApp* GetApplication() const { return m_application; }
    // A run view (kind 0), or null.
    PLXView* GetRunView() const { return m_runView; }
    PLXResourceManager* GetResourceManager() const { return m_resourceManager; }
    PLXSoundManager* GetSoundManager() const { return m_soundManager; }

private:
    void TakeManagers();

    PLXApp* m_application = nullptr;
    PLXView* m_runView = nullptr;
    PLXResourceManager* m_resourceManager = nullptr;
    PLXSoundManager* m_soundManager = nullptr;
};
