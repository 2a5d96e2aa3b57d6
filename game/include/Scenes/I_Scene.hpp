#pragma once

// What the application runs when no loading is under way: the sign-in scene or a land's scene.
// Scenes are made with std::make_shared of the concrete class and held as std::shared_ptr<I_Scene>,
// so the concrete destructor runs when the last pointer goes; the base has no virtual destructor.

class I_Scene {
public:
    // One frame: the window's events, the update, the drawing and GameClient::handleReplies.
    virtual void loopIteration() = 0;

protected:
    I_Scene() = default;
    I_Scene(const I_Scene&) = default;
    I_Scene& operator=(const I_Scene&) = default;
    ~I_Scene() = default;
};
