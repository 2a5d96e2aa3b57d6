#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"

#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/CustoExpl/CustoExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"
#include "Utils/common.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>
#include <vector>

namespace {

GifDecodeTask::DecodeFunction& decodeFunction() {
    static GifDecodeTask::DecodeFunction decode;
    return decode;
}

bool hasEnded(const std::future<GifDecodeTask::Animation>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The abandoned workers. Its destructor, at program exit, waits for those still running; a task destroyed after
// it (a page still on the GUI when the statics go) waits for its own worker instead.
struct AbandonedList {
    ~AbandonedList() {
        futures.clear();
        gone = true;
    }
    std::vector<std::future<GifDecodeTask::Animation>> futures;
    // Trivially destructible: still readable after the list is destroyed.
    static inline bool gone = false;
};

AbandonedList& abandoned() {
    static AbandonedList list;
    return list;
}

} // namespace

void GifDecodeTask::setDecodeFunction(DecodeFunction decode) {
    decodeFunction() = std::move(decode);
}

void GifDecodeTask::dropFinishedAbandoned() {
    if (AbandonedList::gone)
        return;
    auto& futures = abandoned().futures;
    futures.erase(std::remove_if(futures.begin(), futures.end(), hasEnded), futures.end());
}

std::size_t GifDecodeTask::countAbandoned() {
    return AbandonedList::gone ? 0 : abandoned().futures.size();
}

void GifDecodeTask::waitForAbandoned() {
    if (!AbandonedList::gone)
        abandoned().futures.clear();
}

GifDecodeTask::GifDecodeTask(const std::string& path) {
    DecodeFunction decode = decodeFunction();
    if (!decode)
        decode = [](const std::string& file) -> Animation { return SpriteSheetTGUI::loadFromGIF(file); };
    m_future = std::async(std::launch::async, [decode = std::move(decode), path] { return decode(path); });
}

GifDecodeTask& GifDecodeTask::operator=(GifDecodeTask&& other) noexcept {
    if (this != &other) {
        abandon();
        m_future = std::move(other.m_future);
    }
    return *this;
}

GifDecodeTask::~GifDecodeTask() {
    abandon();
}

void GifDecodeTask::abandon() {
    if (m_future.valid() && !AbandonedList::gone)
        abandoned().futures.push_back(std::move(m_future));
}

std::optional<GifDecodeTask::Animation> GifDecodeTask::collect() {
    if (!m_future.valid() || !hasEnded(m_future))
        return std::nullopt;
    try {
        return m_future.get();
    } catch (const std::exception& e) {
        LOG_ERROR(logger, "{}", e.what());
        return Animation{};
    }
}

void resetHelpAnimationsForTests() {
    GifDecodeTask::waitForAbandoned();
    BuildModeExpl::m_textureGIF0.reset();
    BuildModeExpl::m_textureGIF1.reset();
    CustoExpl::m_textureGIF.reset();
    MoveItemsTutoHelp::m_textureGIF0.reset();
}
