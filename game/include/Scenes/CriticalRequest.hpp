#pragma once

// The scene's pending-critical-request flag held by one operation: taking it pauses the land and disables the
// HUD; it is cleared exactly once, when the reply handler releases it or when the last copy dies unreleased (a
// chain dropped at sign-out). The flag is one on/off value, so an operation that finds it set does nothing: two
// operations in flight would clear it at the first reply while the second still waits. The scene is held
// weakly; a scene gone by then is not touched.

#include <memory>

class SceneBase;

class CriticalRequest {
public:
    // Empty when a critical request is already pending.
    static std::shared_ptr<CriticalRequest> take(SceneBase& scene);

    explicit CriticalRequest(std::weak_ptr<SceneBase> scene);
    ~CriticalRequest();
    CriticalRequest(const CriticalRequest&) = delete;
    CriticalRequest& operator=(const CriticalRequest&) = delete;

    // Clears the flag; later calls do nothing.
    void release();
    bool isReleased() const { return m_released; }

private:
    std::weak_ptr<SceneBase> m_scene;
    bool m_released = false;
};
