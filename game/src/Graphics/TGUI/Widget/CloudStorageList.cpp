/*
 * Shows the stacks of a cloud storage as tiles, with a lock on reserved stacks and a countdown on
 * stacks that become available later. easyConvert builds the tiles against a server time given by
 * the caller; after that updateTime refreshes the countdowns from getComputedServerTime.
 * setServerTime records a server time together with the clock reading at that moment, so the two
 * have to be set as a pair. Selecting a tile replaces its countdown with the item's name, and
 * unselecting it works the countdown out afresh.
 */
#include "Graphics/TGUI/Widget/CloudStorageList.hpp"

#include "Core/LanguageManager.hpp"
#include "Item/ItemType.hpp"
#include "Utils/FunctionToString.hpp"

#include <SFML/System/Clock.hpp>

#include <utility>

namespace {

// Null when the status holds another alternative. The pointer leads into the stack itself, so it
// must not outlive the stack or a change of its status.
const AvailableAt* availableAt(const CloudStorageStack& stack) {
    return std::get_if<AvailableAt>(&stack.status);
}

// Puts the countdown on top of the tile's layers under the id "time", by which updateTime and
// onSelected find it again. Callers check first that the remaining time is above zero.
void addTime(PictureText& tile, sf::Time remaining) {
    gui::Text time;
    time.setString(timeToStringBigger(remaining));
    tile.addText(tile.getNbLayer(), "time", time, PictureText::POS_CENTER, 0.3f);
}

} // namespace

// The default clock lives inside the lambda and starts when the list is built, so its readings
// count from then.
CloudStorageList::CloudStorageList(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                                   ListSelectionType selectionType, const char* typeName, bool initRenderer)
    : ListPictureTextWidget<CloudStorageStack>(alignmentSide, nbItemPerExtensionSide, selectionType, typeName,
                                               initRenderer),
      m_clock([clock = sf::Clock()] { return clock.getElapsedTime(); }) {}

CloudStorageList::Ptr CloudStorageList::create(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                                               ListSelectionType selectionType, const gui::Layout2d& size) {
    auto list = std::make_shared<CloudStorageList>(alignmentSide, nbItemPerExtensionSide, selectionType);
    list->setSize(size);
    return list;
}

void CloudStorageList::setClock(Clock clock) {
    // The estimate is read while the old clock is still in place, because m_clockAtSet is a
    // reading of that clock. If the estimate is 100 s and the new clock reads 5 s, setServerTime
    // stores 100 s against 5 s and the countdowns go on without a jump.
    const sf::Time estimate = getComputedServerTime();
    m_clock = std::move(clock);
    setServerTime(estimate);
}

void CloudStorageList::setServerTime(sf::Time time) {
    m_serverTimeSet = time;
    m_clockAtSet = m_clock();
    // The next refresh in updateTime comes at the earliest one second after this.
    m_lastBeat = m_clockAtSet;
}

// The copy gets the constructor settings but not the tiles, the clock or the server time.
gui::Widget::Ptr CloudStorageList::clone() const {
    return std::make_shared<CloudStorageList>(m_extensionSide, m_nbItemPerExtensionSide, m_selectionType);
}

std::vector<CloudStorageList::Displayed> CloudStorageList::easyConvert(const CloudStorage& storage,
                                                                       sf::Time serverTime) const {
    std::vector<Displayed> out;
    out.reserve(storage.getStacks().size());
    for (const CloudStorageStack& stack : storage.getStacks()) {
        Displayed d{stack, false, false, PictureText::fromItemStack(stack.is, false)};
        // A status holds one alternative, so a tile gets the lock or a countdown, not both. A
        // stack available at 90 s shows 30 s when serverTime is 60 s, and shows nothing once
        // serverTime reaches 90 s.
        if (std::holds_alternative<ReservedBy>(stack.status))
            d.picText.addPicture(d.picText.getNbLayer(), "lock",
                                 *GuiManager::get().getTextureTGUI(TextureGUIEnum::LOCK), PictureText::POS_CENTER,
                                 {0.7f, 0.7f}, true, 1);
        else if (const AvailableAt* at = availableAt(stack); at && at->time > serverTime)
            addTime(d.picText, at->time - serverTime);
        d.picText.setBorderColor(m_borderColorItem);
        d.picText.setBackgroundColor(m_bgColorItem);
        out.push_back(std::move(d));
    }
    return out;
}

CloudStorage CloudStorageList::getSelectedCloudStorage() const {
    CloudStorage storage;
    for (const Displayed& d : m_listDisplayed)
        if (d.selected)
            storage.addStack(d.data);
    return storage;
}

bool CloudStorageList::updateTime(gui::Duration elapsedTime) {
    ListPictureTextWidget<CloudStorageStack>::updateTime(elapsedTime);
    // A beat or more since the last one (the first frame after the list was covered may be many): the countdowns
    // show the time reached now.
    const sf::Time clockNow = m_clock();
    if (clockNow - m_lastBeat >= sf::seconds(1)) {
        // Set to the current reading, not moved on by one second, so a long gap gives one refresh:
        // with the last beat at 10 s and a reading of 17.4 s, the next is due at 18.4 s.
        m_lastBeat = clockNow;
        const sf::Time now = getComputedServerTime();
        for (Displayed& d : m_listDisplayed) {
            const AvailableAt* at = availableAt(d.data);
            // A selected tile shows its name in place of the countdown, which onUnselected puts
            // back.
            if (d.selected || !at)
                continue;
            const sf::Time remaining = at->time - now;
            // Looked up by id, as the index shifts when layers are added or removed. It can be
            // missing when the server time was set back after the countdown had ended.
            const std::optional<std::size_t> layer = d.picText.getLayerIndexById("time");
            // The status still holds AvailableAt after the time has passed, so this branch is
            // taken again on later beats, when the layer is already gone.
            if (remaining <= sf::Time::Zero)
                d.picText.removeLayer("time");
            else if (layer)
                d.picText.setText(*layer, timeToStringBigger(remaining));
            else
                addTime(d.picText, remaining);
        }
    }
    return true;
}

// index() tells which alternative the status holds, not its content: stacks available at 10 s and
// at 50 s match, while a reserved one and an available one do not.
bool CloudStorageList::canKeepSelected(const CloudStorageStack& lhs, const CloudStorageStack& rhs) const {
    return lhs.is.getITMD() == rhs.is.getITMD() && lhs.status.index() == rhs.status.index();
}

// The same test as canKeepSelected, so a status that changes kind makes the stack a different one
// here too.
bool CloudStorageList::isSameAs(const CloudStorageStack& lhs, const CloudStorageStack& rhs) const {
    return lhs.is.getITMD() == rhs.is.getITMD() && lhs.status.index() == rhs.status.index();
}

void CloudStorageList::onSelected(Displayed& displayed) {
    PictureText& tile = displayed.picText;
    // The name takes the place of these two layers; the lock of a reserved stack stays.
    tile.removeLayer("time");
    tile.removeLayer("unsalable");
    gui::Text name;
    name.setString(tr(displayed.data.is.getIT()->getTypeEnum()));
    tile.addText(tile.getNbLayer(), "name", name, PictureText::POS_CENTER, std::nullopt);
}

void CloudStorageList::onUnselected(Displayed& displayed) {
    PictureText& tile = displayed.picText;
    tile.removeLayer("name");
    if (displayed.data.is.getITMD().m_metaData.m_unsalable)
        tile.addPicture(tile.getNbLayer(), "unsalable", *GuiManager::get().getTextureTGUI(TextureGUIEnum::UNSALABLE),
                        {0.5f, 0.5f - 0.18f}, {0.3f, 0.3f}, true, 0.8f);
    // Worked out anew, because updateTime passed over this tile while it was selected.
    const sf::Time now = getComputedServerTime();
    if (const AvailableAt* at = availableAt(displayed.data); at && at->time > now)
        addTime(tile, at->time - now);
}
