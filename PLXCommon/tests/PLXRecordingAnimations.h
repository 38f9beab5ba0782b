#pragma once
// Animations and controllers that record what they are asked, installed in
// the animation factory for the life of a scope.
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Objects/PLXAnimationFactory.h"

class PLXRecordedAnimation : public IPLXAnimation {
public:
    PLXRecordedAnimation(const PLXAnimationRequest& r, std::vector<std::string>* log) : request(r), m_log(log) {}
    ~PLXRecordedAnimation() override
    {
        if (callback)
            callback->Release();
    }
    uint32_t GetKindBits() const override { return kindBits; }
    void SetNotifyCallback(PLXActionNotifyCallback* c) override
    {
        if (c)
            c->AddRef();
        if (callback)
            callback->Release();
        callback = c;
    }
    void SetTarget(float degrees, bool direction) override
    {
        m_log->push_back("target " + std::to_string(int(degrees)) + (direction ? " forward" : " reverse"));
    }
    PLXAnimationRequest request;
    uint32_t kindBits = 0;
    // For an animation made for an action: its code and the path handed over.
    int32_t actionCode = 0;
    PLXObject* path = nullptr;
    PLXActionNotifyCallback* callback = nullptr;

private:
    std::vector<std::string>* m_log;
};

class PLXRecordingAnimationController : public IPLXAnimationController {
public:
    explicit PLXRecordingAnimationController(std::vector<std::string>* log) : m_log(log) {}
    void AddAnimation(IPLXAnimation* a) override
    {
        m_log->push_back("add");
        animations.emplace_back(a);
    }
    void StartAnimations(uint32_t mask) override { m_log->push_back("start " + std::to_string(mask)); }
    void StopAnimations(uint32_t mask, int32_t mode) override
    {
        m_log->push_back("stop " + std::to_string(mask) + " " + std::to_string(mode));
    }
    void EndAnimations(uint32_t mask) override { m_log->push_back("end " + std::to_string(mask)); }
    void Pause(uint32_t mask) override { m_log->push_back("pause " + std::to_string(mask)); }
    void Resume(uint32_t mask) override { m_log->push_back("resume " + std::to_string(mask)); }
    std::vector<std::unique_ptr<IPLXAnimation>> animations;

private:
    std::vector<std::string>* m_log;
};

class PLXRecordingAnimationScope {
public:
    PLXRecordingAnimationScope()
    {
        m_animations = PLXAnimationFactory::SetAnimationCreator([this](PLXActiveGraphicalObject*, const PLXAnimationRequest& r) {
            auto* a = new PLXRecordedAnimation(r, &log);
            made.push_back(a);
            return a;
        });
        m_actions = PLXAnimationFactory::SetActionAnimationCreator(
            [this](PLXActiveGraphicalObject*, PLXObjectAction* action, PLXObject* path) {
                auto* a = new PLXRecordedAnimation(PLXAnimationRequest(), &log);
                a->actionCode = action->GetActionCode();
                a->path = path;
                a->kindBits = actionKindBits;
                made.push_back(a);
                return a;
            });
        m_controllers = PLXAnimationFactory::SetControllerCreator(
            [this](PLXActiveGraphicalObject*) { return new PLXRecordingAnimationController(&log); });
    }
    ~PLXRecordingAnimationScope()
    {
        PLXAnimationFactory::SetAnimationCreator(std::move(m_animations));
        PLXAnimationFactory::SetControllerCreator(std::move(m_controllers));
        PLXAnimationFactory::SetActionAnimationCreator(std::move(m_actions));
    }
    std::vector<std::string> log;
    std::vector<PLXRecordedAnimation*> made;
    // The kind bits the animations made for actions report.
    uint32_t actionKindBits = 0;

private:
    PLXAnimationFactory::AnimationCreator m_animations;
    PLXAnimationFactory::ControllerCreator m_controllers;
    PLXAnimationFactory::ActionAnimationCreator m_actions;
};


// No animations and no controllers: the paths for their absence.
class PLXNoAnimationScope {
public:
    PLXNoAnimationScope()
    {
        m_animations = PLXAnimationFactory::SetAnimationCreator(
            [](PLXActiveGraphicalObject*, const PLXAnimationRequest&) -> IPLXAnimation* { return nullptr; });
        m_controllers = PLXAnimationFactory::SetControllerCreator(
            [](PLXActiveGraphicalObject*) -> IPLXAnimationController* { return nullptr; });
    }
    ~PLXNoAnimationScope()
    {
        PLXAnimationFactory::SetAnimationCreator(std::move(m_animations));
        PLXAnimationFactory::SetControllerCreator(std::move(m_controllers));
    }

private:
    PLXAnimationFactory::AnimationCreator m_animations;
    PLXAnimationFactory::ControllerCreator m_controllers;
};
