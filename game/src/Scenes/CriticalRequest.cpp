/*
 * Lets a scene have one critical request at a time: take marks the scene or returns null if it is
 * already marked, and releasing or destroying the object clears the mark.
 */
#include "Scenes/CriticalRequest.hpp"

#include "Scenes/SceneBase.hpp"

#include <utility>

std::shared_ptr<CriticalRequest> CriticalRequest::take(SceneBase& scene) {
    if (scene.hasPendingCriticalRequest())
        return nullptr;
    auto request = std::make_shared<CriticalRequest>(scene.weak_from_this());
    scene.setPendingCriticalRequest(true);
    return request;
}

CriticalRequest::CriticalRequest(std::weak_ptr<SceneBase> scene) : m_scene(std::move(scene)) {}

CriticalRequest::~CriticalRequest() {
    release();
}

void CriticalRequest::release() {
    if (m_released)
        return;
    // Set first, so a second release can't clear a later request's mark.
    m_released = true;
    if (const std::shared_ptr<SceneBase> scene = m_scene.lock())
        scene->setPendingCriticalRequest(false);
}
