// Encyclopedia: home, menus, breadcrumb, the embedded form and the French pages.
#include "Encyclopedia.hpp"

#include <gui/RichTextLabel.hpp>

namespace {

using gallery::PageContext;
using namespace gallery::ency;

void page(const char* name, Options options) {
    // The options are captured by value because the builder runs after this call has returned,
    // when the parameter is gone.
    gallery::PageRegistration(name, [options](PageContext& context) { place(context, options); });
}

// The last crumb of ["items", "Industry"] under the mouse: underlined.
void crumbHover(PageContext& context) {
    auto ency = place(context, {{"items", "Industry"}});
    const auto& crumbs = ency->getBreadcrumb()->getWidgetsRef();
    const auto crumb = crumbs.back();
    // Half the size added to the top-left corner gives the crumb's centre: a crumb at (100, 20)
    // sized 60 by 10 is hit at (130, 25). The crumb must already be placed, so this follows
    // place().
    const gui::Vector2f c = crumb->getAbsolutePosition() + crumb->getSize() / 2.f;
    gallery::send(context, gallery::mouseMove(static_cast<int>(c.x), static_cast<int>(c.y)));
}

// Initialising this constant runs the lambda during static initialisation, which is what registers
// the pages; the value itself carries nothing.
const bool registeredMenus = [] {
    page("ency-home", {{}});
    page("ency-home-fr", {{}, Language::French});
    page("ency-categories", {{"items"}});
    page("ency-recipes", {{"recipes"}});
    page("ency-vehicles", {{"vehicles"}});
    page("ency-bad-route", {{"a b"}});
    page("ency-embedded-buildings", {{"buildings"}, Language::English, true});
    page("ency-buildings-fr", {{"buildings"}, Language::French});
    return true;
}();

} // namespace

QM_GALLERY_PAGE("ency-crumb-hover", crumbHover);
