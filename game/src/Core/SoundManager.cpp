#include "Core/SoundManager.hpp"

std::function<void(SoundEnum)> SoundManager::m_playHook;

void SoundManager::playRandom(SoundEnum soundEnum) {
    if (m_playHook)
        m_playHook(soundEnum);
}

void SoundManager::setPlayHook(std::function<void(SoundEnum)> hook) {
    m_playHook = std::move(hook);
}
