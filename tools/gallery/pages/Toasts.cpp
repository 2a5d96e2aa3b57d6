// Three toasts stacked; the last one's outside text is shown exactly as written.
#include "../Gallery.hpp"

#include <chrono>

namespace {

void buildToasts(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    manager.broadcastAnnounce("Offer created");
    manager.broadcastError("Can't reach server");
    manager.broadcastError("<img=data/ui/lock.png> <color=#00ff00>green</color> &amp; {}");
    for (int i = 0; i < 5; ++i)
        manager.getGui().updateTime(std::chrono::milliseconds(100));
    gallery::addCaption(context, "announce, error, and an error with markup given as outside text",
                        {40, context.size.y - 60});
}

} // namespace

QM_GALLERY_PAGE("toasts", buildToasts);
